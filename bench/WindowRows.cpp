#include "WindowRows.h"

#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/gui/App.h"
#include "core/gui/Hourglass.h"
#include "records/BirdWindow.h"
#include "records/IndexPanel.h"
#include "records/SiteWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include <stdexcept>

namespace bench {

namespace {

// Lets the windows handle what the operation left for them, painting above all, so that a figure
// holds what a user waits for until the window shows the result.
void settle()
{
    QCoreApplication::processEvents();
}

void require(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(what);
}

} // namespace

WindowRows::WindowRows(const DataFile& file, const RowOptions& options)
    : m_file(file)
    , m_options(options)
    , m_app(std::make_unique<App>(file.folder))
    , m_siteWindow(std::make_unique<SiteWindow>(*m_app))
{
    m_siteWindow->show();
    settle();
}

WindowRows::~WindowRows()
{
    m_siteWindow->closeDataFile();
    m_siteWindow.reset();
    m_app.reset();
}

IndexPanel* WindowRows::sitePanel() const
{
    return m_siteWindow->indexPanel();
}

IndexPanel* WindowRows::birdPanel() const
{
    return m_siteWindow->birdWindow()->indexPanel();
}

qint64 WindowRows::currentSite() const
{
    return m_app->SiteRs->Fields(QStringLiteral("RECNO")).toInteger();
}

void WindowRows::openFile()
{
    ToggleHourglass();
    m_app->closeFiles();
    m_app->DataDb = engine::OpenDatabase(m_file.path, engine::FileKind::DataFile);
    m_siteWindow->LoadDataFile(m_file.path);
    settle();
}

QList<InProcessRow> WindowRows::rows()
{
    const QString setup = shellOpenAndReadSchema(m_file.path);
    QList<InProcessRow> rows;

    // The first open writes the default settings into the new file; the rows time later opens.
    if (m_app->AppState == QStringLiteral("CLOSED"))
        openFile();
    const QString listed = sitePanel()->chosenField();
    const qint64 lastSite = currentSite();

    InProcessRow open;
    open.operation = QStringLiteral("open a data file until both index panels show their rows (LoadDataFile)");
    open.target = 2;
    open.prepare = [this](int) { m_siteWindow->closeDataFile(); };
    open.program = [this](int) { openFile(); };
    open.shell = [this, listed, lastSite](int) {
        return ShellStep{shellOpen(m_file.path),
                         QStringLiteral("select RECNO from SITLOG order by %1;\nselect * from BIRDS where LINK = %2;")
                             .arg(listed)
                             .arg(lastSite)};
    };
    open.after = [this] {
        require(!sitePanel()->rowCaption(5).isEmpty() && !birdPanel()->rowCaption(5).isEmpty(),
                "After the open an index panel shows no rows.");
    };
    rows << open;

    InProcessRow reload;
    reload.operation = QStringLiteral("reload the site index by another field (ReloadIndex)");
    reload.target = 1.5;
    reload.perRun = 2;
    reload.before = [this] {
        QComboBox* chooser = sitePanel()->chooser();
        require(chooser->count() >= 3, "The site index offers fewer than three fields.");
        m_reloadFields.clear();
        for (int entry : {1, 2}) {
            chooser->setCurrentIndex(entry);
            m_reloadFields << sitePanel()->chosenField();
        }
        chooser->setCurrentIndex(0);
    };
    reload.prepare = [this](int i) { sitePanel()->chooser()->setCurrentIndex(1 + i % 2); };
    reload.program = [this](int) {
        sitePanel()->ReloadIndex(); // what picking a field in the chooser runs
        settle();
    };
    reload.shellSetup = setup;
    reload.shell = [this](int i) {
        return ShellStep{{}, QStringLiteral("select RECNO from SITLOG order by %1;").arg(m_reloadFields[i % 2])};
    };
    reload.after = [this] {
        sitePanel()->chooser()->setCurrentIndex(0);
        sitePanel()->ReloadIndex();
    };
    rows << reload;

    // A redraw twice: the procedure alone, and with the painting of what it changed, which a user
    // waits for as well but which costs the same whatever the size of the file.
    for (const bool painted : {false, true}) {
        InProcessRow redraw;
        redraw.operation = painted ? QStringLiteral("the same redraw and its painting")
                                   : QStringLiteral("one redraw (scroll) anywhere in the list (RedrawIndex)");
        redraw.target = 3;
        redraw.perRun = m_options.redrawsPerRun;
        // Paints left over from the last redraw are not this one's.
        redraw.prepare = [](int) { settle(); };
        redraw.program = [this, painted](int i) {
            QScrollBar* bar = sitePanel()->scrollBar();
            const int position = int(redrawPosition(i, bar->maximum()));
            // Moving the scroll bar runs RedrawIndex; at the same place it would not, so redraw directly.
            if (bar->value() == position)
                sitePanel()->RedrawIndex();
            else
                bar->setValue(position);
            if (painted)
                settle();
        };
        redraw.finish = [this](int i) {
            QList<qint64> keys;
            for (int r = 0; r < IndexPanel::kRows; ++r) {
                if (!sitePanel()->rowTag(r).isEmpty())
                    keys << sitePanel()->rowTag(r).toLongLong();
            }
            m_redrawKeys.insert(i, keys);
        };
        redraw.shellSetup = setup;
        redraw.shell = [this](int i) {
            return ShellStep{{}, sixRowsByKey(QStringLiteral("SITLOG"), m_redrawKeys.take(i))};
        };
        rows << redraw;
    }

    InProcessRow search;
    search.operation = QStringLiteral("search the birds for a text (the bird panel's search)");
    search.target = 1.5;
    search.before = [this] {
        // A search without a match shows a message box and waits for the user: check first.
        auto count = m_app->DataDb->OpenRecordset(
            QStringLiteral("select count(*) from BIRDS where [%1] like ?").arg(birdPanel()->chosenField()),
            {engine::Value(QLatin1Char('*') + m_options.searchText + QLatin1Char('*'))});
        require(count->Fields(0).toInteger() > 0,
                "No bird record matches the search text; choose another with --search.");
        const QSignalBlocker blocker(birdPanel()->searchBox()); // typing would start the search's countdown
        birdPanel()->searchBox()->setText(m_options.searchText);
    };
    search.program = [this](int) {
        birdPanel()->runSearch(); // what the countdown runs when typing pauses
        settle();
    };
    search.shellSetup = setup;
    search.shell = [this](int) {
        return ShellStep{{}, QStringLiteral("select RECNO from BIRDS where %1 like %2;")
                                 .arg(birdPanel()->chosenField(),
                                      sqlLiteral(QLatin1Char('%') + m_options.searchText + QLatin1Char('%')))};
    };
    search.after = [this] {
        const QSignalBlocker blocker(birdPanel()->searchBox());
        birdPanel()->searchBox()->clear();
        birdPanel()->ReloadIndex();
    };
    rows << search;

    // The bird window's Update is not built yet: this row times what it will call, AddNew and Update
    // on the bird window's own record set.
    InProcessRow add;
    add.operation = QStringLiteral("add one bird record (AddNew, Update on BirdRs)");
    add.target = 3;
    add.perRun = m_options.insertsPerRun;
    add.program = [this](int) {
        const NewBird bird;
        engine::Recordset& rs = *m_app->BirdRs;
        rs.AddNew();
        rs.SetField(QStringLiteral("f0"), bird.english);
        rs.SetField(QStringLiteral("f1"), bird.latin);
        rs.SetField(QStringLiteral("f2"), bird.sexAge);
        rs.SetField(QStringLiteral("f3"), bird.behaviour);
        rs.SetField(QStringLiteral("f4"), bird.number);
        rs.SetField(QStringLiteral("f5"), bird.note);
        rs.SetField(QStringLiteral("LINK"), currentSite());
        rs.Update();
    };
    add.shellSetup = setup;
    add.shell = [this](int) { return ShellStep{{}, insertBirdSql(currentSite())}; };
    rows << add;

    return rows;
}

} // namespace bench
