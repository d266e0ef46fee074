#include "WindowRows.h"

#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/Engine.h"
#include "gui/App.h"
#include "gui/Hourglass.h"
#include "records/BirdWindow.h"
#include "records/QuickEntryLine.h"
#include "records/SiteWindow.h"
#include "reference/BirdPicker.h"
#include "reference/ReferenceList.h"
#include "widgets/IndexPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdio>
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

// ---- quick entry

namespace {

// What the birder types on the quick-entry line: the codes of common species, letter by letter.
QStringList quickPrefixes()
{
    QStringList prefixes;
    for (const char* code : {"amro", "mall", "gbhe", "coha", "rtha", "eust", "hosp", "bcch", "sosp", "blja"}) {
        for (int n = 1; n <= 4; ++n)
            prefixes << QString::fromLatin1(code).left(n);
    }
    return prefixes;
}

// The shell's least work for the same keystroke: the entries with a word of a name starting with it.
QString wordStartScan(const QString& prefix)
{
    QStringList tests;
    for (const char* column : {"ENGLISH", "LATIN"}) {
        for (const QString& pattern :
             QStringList{prefix + QLatin1Char('%'), QStringLiteral("% ") + prefix + QLatin1Char('%'),
                         QStringLiteral("%-") + prefix + QLatin1Char('%')})
            tests << QStringLiteral("%1 like %2").arg(QLatin1String(column), sqlLiteral(pattern));
    }
    return QStringLiteral("select RECNO, ENGLISH, LATIN from BIRDS where %1 order by RECNO;")
        .arg(tests.join(QStringLiteral(" or ")));
}

} // namespace

QLineEdit* WindowRows::quickLine() const
{
    return m_siteWindow->birdWindow()->quickEntry()->line();
}

QString WindowRows::chooseQuickPrefix(QuickKeystroke which)
{
    // Each prefix's keystroke timed from an empty line by this thread's processor time (which other
    // programs' load leaves alone), the best of five; the one in the middle of them, or the
    // slowest, is then timed by the row.
    QList<std::pair<double, QString>> timed;
    for (const QString& prefix : quickPrefixes()) {
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            quickLine()->clear();
            settle();
            const double start = clockNow(true);
            quickLine()->setText(prefix);
            settle();
            best = std::min(best, clockNow(true) - start);
        }
        timed.append({best, prefix});
    }
    std::sort(timed.begin(), timed.end());
    const auto& chosen = which == QuickKeystroke::Median ? timed[timed.size() / 2] : timed.last();
    std::fprintf(stderr, "    the keystroke timed: \"%s\" (%s of processor time when chosen)\n",
                 chosen.second.toUtf8().constData(), formatSeconds(chosen.first).toUtf8().constData());
    return chosen.second;
}

InProcessRow WindowRows::quickEntryRow(QuickKeystroke which)
{
    // One keystroke on the bird window's quick-entry line: the candidates over the whole reference
    // list and lstQuick filled and painted, for a prefix of 1 to 4 letters of a species' code.
    InProcessRow row;
    row.operation = which == QuickKeystroke::Median
                        ? QStringLiteral("quick entry: one keystroke's candidates over the whole reference list, "
                                         "the median of 40 prefixes of 1 to 4 letters")
                        : QStringLiteral("quick entry: the slowest of those keystrokes");
    row.limitSeconds = 0.016;
    row.shellSetup = shellOpenAndReadSchema(QDir(m_file.folder).filePath(QStringLiteral("BIRDS.XXX")));
    row.before = [this, which] {
        quickLine()->setFocus();
        m_quickPrefix = chooseQuickPrefix(which);
    };
    row.prepare = [this](int) {
        quickLine()->clear();
        settle();
    };
    row.program = [this](int) {
        quickLine()->setText(m_quickPrefix);
        settle();
    };
    row.shell = [this](int) { return ShellStep{{}, wordStartScan(m_quickPrefix)}; };
    row.after = [this] {
        quickLine()->clear();
        settle();
    };
    return row;
}

qint64 WindowRows::birdCount() const
{
    auto count = m_app->DataDb->OpenRecordset(QStringLiteral("select count(*) from BIRDS"));
    return count->Fields(0).toInteger();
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
    if (m_app->AppState == ProgramState::Closed)
        openFile();
    // The shell lists the site keys in the order the panel lists them: the date slot by its key.
    const QString chosen = sitePanel()->chosenField();
    const QString listed = chosen == QLatin1String("f0")
                               ? engine::dates::sortKeySql(QStringLiteral("f0")) + QStringLiteral(", RECNO")
                               : chosen;
    const qint64 lastSite = currentSite();

    InProcessRow open;
    open.operation = QStringLiteral("open a data file until both index panels show their rows (LoadDataFile)");
    open.target = 2;
    // The close is not timed, and neither is the painting of the emptied windows that follows it.
    open.prepare = [this](int) {
        m_siteWindow->closeDataFile();
        settle();
    };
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

    // The date slot lists in time order, through the date index on the date's sortable key.
    InProcessRow reloadDate;
    reloadDate.operation = QStringLiteral("reload the site index by the date slot (ReloadIndex)");
    reloadDate.target = 1.5;
    reloadDate.perRun = 2;
    reloadDate.before = [this] {
        sitePanel()->chooser()->setCurrentIndex(0);
        require(sitePanel()->chosenField() == QLatin1String("f0"), "The site index does not start with the date slot.");
    };
    reloadDate.program = [this](int) {
        sitePanel()->ReloadIndex();
        settle();
    };
    reloadDate.shellSetup = setup;
    reloadDate.shell = [](int) {
        return ShellStep{{},
                         QStringLiteral("select RECNO from SITLOG order by %1, RECNO;")
                             .arg(engine::dates::sortKeySql(QStringLiteral("f0")))};
    };
    rows << reloadDate;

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
        return ShellStep{{},
                         QStringLiteral("select RECNO from BIRDS where %1 like %2;")
                             .arg(birdPanel()->chosenField(),
                                  sqlLiteral(QLatin1Char('%') + m_options.searchText + QLatin1Char('%')))};
    };
    search.after = [this] {
        const QSignalBlocker blocker(birdPanel()->searchBox());
        birdPanel()->searchBox()->clear();
        birdPanel()->ReloadIndex();
    };
    rows << search;

    // The bird-name picker's filter over the whole reference list: the engine's work and the painting
    // of the picker's rows for one filter text, as its countdown runs it once typing pauses.
    InProcessRow picker;
    picker.operation = QStringLiteral("filter the bird-name picker over the whole reference list for \"%1\"")
                           .arg(m_options.pickerText);
    picker.target = 3;
    picker.shellSetup = shellOpenAndReadSchema(QDir(m_file.folder).filePath(QStringLiteral("BIRDS.XXX")));
    picker.before = [this] {
        m_picker = reference::showBirdPicker(*m_app, m_siteWindow->birdWindow(), 0);
        require(m_picker, "The reference file is not open.");
        const QSignalBlocker blocker(m_picker->indexPanel()->searchBox());
        m_picker->indexPanel()->searchBox()->setText(m_options.pickerText);
        settle();
    };
    picker.program = [this](int) {
        require(m_picker, "The picker closed.");
        m_picker->indexPanel()->runSearch();
        settle();
    };
    picker.shell = [this](int) {
        return ShellStep{{},
                         QStringLiteral("select * from BIRDS where ENGLISH like %1 ORDER BY RECNO;")
                             .arg(sqlLiteral(QLatin1Char('%') + m_options.pickerText + QLatin1Char('%')))};
    };
    picker.after = [this] {
        if (m_picker)
            m_picker->close();
        settle();
    };
    rows << picker;

    rows << quickEntryRow(QuickKeystroke::Median) << quickEntryRow(QuickKeystroke::Slowest);

    // A bird record added as a user adds one in the bird window: Add, the fields typed, Update, and
    // the painting of both windows after each click (Add disables the site window, Update enables
    // it again and lists the birds of the site with the new one).
    InProcessRow add;
    add.operation = QStringLiteral("add one bird record (the bird window's Add, the fields, Update)");
    add.target = 2;
    add.perRun = m_options.insertsPerRun;
    // Each Update must store its record (the shell's inserts land in the same file between runs).
    add.prepare = [this](int) { m_birdsBefore = birdCount(); };
    add.program = [this](int) {
        BirdWindow* birds = m_siteWindow->birdWindow();
        birds->button(0)->click(); // Add
        settle();
        const NewBird bird;
        birds->setFieldText(0, bird.english);
        birds->setFieldText(1, bird.latin);
        birds->setFieldText(2, bird.sexAge);
        birds->setFieldText(3, bird.behaviour);
        birds->setFieldText(4, QString::number(bird.number));
        birds->setFieldText(5, bird.note);
        birds->button(3)->click(); // Update
        settle();
    };
    add.finish = [this](int) {
        require(birdCount() == m_birdsBefore + 1, "An Update of the bird window stored no record.");
        require(m_app->AppState == ProgramState::Data && m_siteWindow->isEnabled(),
                "After Update the record windows are not back in their normal state.");
    };
    add.shellSetup = setup;
    add.shell = [this](int) { return ShellStep{{}, insertBirdSql(currentSite())}; };
    rows << add;

    return rows;
}

} // namespace bench
