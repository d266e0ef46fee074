#include "SiteWindow.h"

#include "BirdWindow.h"
#include "RecordEdit.h"
#include "config/ConfigCommands.h"
#include "core/data/Characters.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/Engine.h"
#include "core/engine/Sentences.h"
#include "exchange/EbirdExportDialog.h"
#include "exchange/ExchangeFieldsDialog.h"
#include "exchange/FormImportRecords.h"
#include "gui/AboutBox.h"
#include "gui/App.h"
#include "gui/Hourglass.h"
#include "gui/Messages.h"
#include "gui/Twips.h"
#include "gui/WhatsThis.h"
#include "lists/ListsWindow.h"
#include "maintenance/MaintenanceCommands.h"
#include "query/QueryCommands.h"
#include "reference/ReferenceList.h"
#include "widgets/IndexPanel.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>

#include <optional>
#include <stdexcept>

namespace {

// Design sizes in twips.
constexpr int kWindowWidth = 6195;
constexpr int kWindowHeight = 4500;
constexpr int kPickComboWidth = 465;
constexpr int kPickComboHeight = 315;

// Sizes of the site record's fields in characters: f0 to f7, and the note f8.
constexpr int kFieldSize = 40;
constexpr int kNoteSize = 255;

const QString kFileFilter = QStringLiteral("Access DB (*.mdb);;All Files (*)");

RecordWindow::Params siteParams(App& app, SiteWindow* window)
{
    RecordWindow::Params params;
    params.objectName = QStringLiteral("Form1");
    params.title = QStringLiteral("Avilog32");
    params.keys = &settings::SlotKeys::site();
    params.windowName = QStringLiteral("site window");
    params.boxWidth = 3090;
    for (int n = 0; n < SiteWindow::kSlots; ++n)
        params.fieldSizes << (n == SiteWindow::kSlots - 1 ? kNoteSize : kFieldSize);
    params.recordset = &app.SiteRs;

    IndexPanel::Params& index = params.index;
    index.database = [&app] { return app.DataDb.get(); };
    index.recordset = &app.SiteRs;
    index.fullList = [](const QString& field) {
        // The date slot lists in time order: CDate(f0) is the date's sortable key, the very
        // expression of the date index If0, so the list is read through that index.
        const QString order = field == QLatin1String("f0") ? QStringLiteral("CDate(f0)") : field;
        return IndexPanel::Statement{QStringLiteral("select * from SITLOG ORDER BY ") + order, {}};
    };
    index.search = [](const QString& field, const QString& text) {
        const engine::Value pattern(QLatin1Char('*') + text + QLatin1Char('*'));
        // A date typed as the date box takes it (5/18/2026, 05/18/26, May 18 2026) also finds the
        // outings of that date, in whichever form the file keeps it; CDate(f0) reads both.
        if (field == QLatin1String("f0")) {
            if (const std::optional<QDate> date = engine::dates::parseUserDate(text))
                return IndexPanel::Statement{QStringLiteral("select * from SITLOG where [f0] like ? or CDate(f0) = ?"),
                                             {pattern, engine::Value(engine::dates::isoDate(*date))}};
        }
        return IndexPanel::Statement{QStringLiteral("select * from SITLOG where [%1] like ?").arg(field), {pattern}};
    };
    index.searchDelayMs = 2000;
    index.setState = [window](bool hasRecords) {
        window->SetAppState(hasRecords ? ProgramState::Data : ProgramState::NoData);
    };
    // The bird window always lists the birds of the site record this window shows.
    index.currentChanged = [window] { window->siteRecordChanged(); };
    params.measureFont = [window] { return window->centralWidget()->font(); };
    return params;
}

} // namespace

SiteWindow::SiteWindow(App& app, QWidget* parent) : RecordWindow(app, siteParams(app, this), parent)
{
    buildWindow();
    m_birdWindow = std::make_unique<BirdWindow>(app, this);
    buildMenus();

    // Before a data file is opened the windows show the default layout with its design captions.
    designLayout();
    m_birdWindow->designLayout();
    whatsthis::apply(this);

    resize(twips::toPixelsX(kWindowWidth), twips::toPixelsY(kWindowHeight));
    move(twips::toPixelsX(100), twips::toPixelsY(100));
    SetAppState(ProgramState::Closed);
    showRecentFiles();
}

SiteWindow::~SiteWindow() = default;

// ---- building the window

void SiteWindow::buildMenus()
{
    QMenu* file = topMenu(QStringLiteral("mFile"), QStringLiteral("&File"));
    connect(menuItem(file, QStringLiteral("mFNew"), QStringLiteral("&New")), &QAction::triggered, this,
            &SiteWindow::newDataFile);
    connect(menuItem(file, QStringLiteral("mFOpen"), QStringLiteral("&Open")), &QAction::triggered, this,
            &SiteWindow::openDataFile);
    file->addSeparator();
    connect(menuItem(file, QStringLiteral("mFCopy"), QStringLiteral("&Copy Wizard")), &QAction::triggered, this,
            [this] { maintenance::showCopyWizard(m_app, this); });
    connect(menuItem(file, QStringLiteral("mFMerge"), QStringLiteral("&Import Wizard")), &QAction::triggered, this,
            [this] { maintenance::showImportWizard(m_app, this); });
    file->addSeparator();
    connect(menuItem(file, QStringLiteral("mFClose"), QStringLiteral("C&lose")), &QAction::triggered, this,
            &SiteWindow::closeDataFile);
    file->addSeparator();
    connect(menuItem(file, QStringLiteral("mFImportRecords"), QStringLiteral("Import &Records...")),
            &QAction::triggered, this, &SiteWindow::importRecords);
    file->addSeparator();
    connect(menuItem(file, QStringLiteral("mFLists"), QStringLiteral("Pic&k Lists")), &QAction::triggered, this,
            [this] { config::showPickLists(m_app, config::Side::Site, this); });
    connect(menuItem(file, QStringLiteral("mFConfig"), QStringLiteral("Con&figure")), &QAction::triggered, this,
            [this] { config::showConfigure(m_app, *this, config::Side::Site, this); });
    connect(menuItem(file, QStringLiteral("mFExchange"), QStringLiteral("Exc&hange Fields...")), &QAction::triggered,
            this, [this] { exchange::showExchangeFields(m_app, this); });
    connect(menuItem(file, QStringLiteral("mFEbird"), QStringLiteral("&Export to eBird...")), &QAction::triggered, this,
            [this] { exchange::showEbirdExport(m_app, this); });
    file->addSeparator();
    connect(menuItem(file, QStringLiteral("mFPack"), QStringLiteral("&Pack")), &QAction::triggered, this,
            [this] { maintenance::packDatabase(m_app, this); });
    connect(menuItem(file, QStringLiteral("mFBirds"), QStringLiteral("&Birds")), &QAction::triggered, this,
            [this] { reference::showReferenceEditor(m_app, this); });
    connect(menuItem(file, QStringLiteral("mFLanguage"), QStringLiteral("Species Lan&guage...")), &QAction::triggered,
            this, [this] { reference::showLanguageDialog(m_app, this); });
    connect(menuItem(file, QStringLiteral("mFUpdateNames"), QStringLiteral("&Update Species Names...")),
            &QAction::triggered, this, &SiteWindow::updateSpeciesNames);
    file->addSeparator();
    for (int n = 0; n < RecentFiles::kCount; ++n) {
        QAction* recent = menuItem(file, recentItemName(n), QString());
        connect(recent, &QAction::triggered, this, [this, n] { openRecentFile(n); });
    }
    m_recentSeparator = file->addSeparator();
    connect(menuItem(file, QStringLiteral("mFExit"), QStringLiteral("E&xit")), &QAction::triggered, this,
            &SiteWindow::exitProgram);

    QMenu* reports = topMenu(QStringLiteral("mReports"), QStringLiteral("&Reports"));
    connect(menuItem(reports, QStringLiteral("mRQuer"), QStringLiteral("&Run Query")), &QAction::triggered, this,
            [this] { query::runQuery(m_app, this); });
    connect(menuItem(reports, QStringLiteral("mREdit"), QStringLiteral("&Edit Query")), &QAction::triggered, this,
            [this] { query::showSqlEditor(m_app, this); });
    connect(menuItem(reports, QStringLiteral("mRWizard"), QStringLiteral("&Query Wizard")), &QAction::triggered, this,
            [this] { query::showQueryWizard(m_app, this); });
    connect(menuItem(reports, QStringLiteral("mRLists"), QStringLiteral("&Lists...")), &QAction::triggered, this,
            [this] { lists::showLists(m_app, this); });

    addWindowItem(m_birdWindow.get());
    QMenu* help = addHelpMenu(QStringLiteral("mHelpWhat"));
    connect(menuItem(help, QStringLiteral("mHAbout"), QStringLiteral("&About")), &QAction::triggered, this, [this] {
        AboutBox about(this);
        about.exec();
    });
}

// ---- record commands

void SiteWindow::presetNewRecord()
{
    // Today's date even when the date slot is hidden, so that Update passes the date check.
    setFieldText(0, engine::dates::storedDate(engine::dates::today()));
}

void SiteWindow::cancelRecord()
{
    button(2)->setText(kDeleteCaption);
    HidePickLists();
    // The reload sets "DATA" or "NODATA" by the records it finds, and makes the last one current.
    indexPanel()->ReloadIndex();
    SetAppState(m_app.SiteRs && m_app.SiteRs->RecordCount() > 0 ? ProgramState::Data : ProgramState::NoData);
}

void SiteWindow::updateRecord()
{
    // A date slot with a pick list shows its combo over the box; what the combo holds is what
    // would be stored, so that is the text checked.
    QComboBox* dateCombo = m_pickCombos[0];
    const bool dateFromCombo = dateCombo && !dateCombo->isHidden() && !dateCombo->currentText().isEmpty();
    const QString dateText = dateFromCombo ? dateCombo->currentText() : fieldText(0);
    const std::optional<QDate> date = engine::dates::parseUserDate(dateText);
    if (!date) {
        showMessage(this, label(0)->text() + QStringLiteral(" must be a date"), QStringLiteral("Data Error"));
        return;
    }
    if (!engine::dates::isRecordYear(*date)) {
        showMessage(this,
                    label(0)->text()
                        + QStringLiteral(" must be a date from %1 to %2")
                              .arg(engine::dates::kFirstRecordYear)
                              .arg(engine::dates::kLastRecordYear),
                    QStringLiteral("Data Error"));
        return;
    }
    const QString stored = engine::dates::storedDate(*date);
    setFieldText(0, stored);
    if (dateFromCombo)
        dateCombo->setEditText(stored);

    if (!m_app.SiteRs)
        throw std::runtime_error("The site record cannot be stored because no data file is open.");

    const bool adding = EditMode == QLatin1String("ADD");
    if (!storeRecord(adding, [this] { WriteSiteFields(); }))
        return;

    button(2)->setText(kDeleteCaption);
    if (adding) {
        // The new record becomes current, so the next bird added is filed under it; the bird
        // window's quick-entry line waits for its birds.
        indexPanel()->ReloadIndexAt(m_app.SiteRs->LastModified().key);
        m_birdWindow->offerQuickEntry();
    } else {
        // The edited record stays current and keeps its place until the next reload.
        indexPanel()->RedrawIndex();
        SetAppState(ProgramState::Data);
    }
}

void SiteWindow::WriteSiteFields()
{
    engine::Recordset& rs = *m_app.SiteRs;
    // Hidden slots are not written: a new record keeps Null there, an edited one its old values.
    const settings::Reader read = m_app.settingsReader();
    for (int n = 0; n < kSlots; ++n) {
        if (!keys().isVisible(read, n))
            continue;
        const int size = n == kSlots - 1 ? kNoteSize : kFieldSize;
        rs.SetField(QStringLiteral("f%1").arg(n), engine::Value(characters::first(fieldText(n), size)));
    }
}

QList<QWidget*> SiteWindow::shownAids() const
{
    QList<QWidget*> shown;
    for (QComboBox* combo : m_pickCombos) {
        if (combo && !combo->isHidden())
            shown << combo;
    }
    return shown;
}

QList<QWidget*> SiteWindow::aidsOf(int n) const
{
    if (n < 0 || n >= int(m_pickCombos.size()) || !m_pickCombos[n] || m_pickCombos[n]->isHidden())
        return {};
    return {m_pickCombos[n]};
}

QString SiteWindow::deleteDetail()
{
    if (!m_app.DataDb || !m_app.SiteRs || m_app.SiteRs->Eof() || m_app.SiteRs->Bof())
        return {};
    const engine::Value recno = m_app.SiteRs->Fields(QStringLiteral("RECNO"));
    const qint64 birds =
        m_app.DataDb->sqliteValue(QStringLiteral("SELECT count(*) FROM BIRDS WHERE LINK = ?"), {recno}).toInteger();
    if (birds == 0)
        return QStringLiteral("No bird records go with it.");
    return QStringLiteral("Its %1 deleted with it.")
        .arg(sentences::counted(birds, QStringLiteral("bird record is"), QStringLiteral("bird records are")));
}

QComboBox* SiteWindow::pickCombo(int n)
{
    if (!m_pickCombos[n]) {
        QComboBox* combo = recordedit::makePickCombo(centralWidget(), QStringLiteral("cb1(%1)").arg(n));
        recordedit::limitLength(combo, fieldSize(n));
        combo->resize(twips::toPixelsX(kPickComboWidth), twips::toPixelsY(kPickComboHeight));
        m_pickCombos[n] = combo;
    }
    return m_pickCombos[n];
}

void SiteWindow::ShowPickLists()
{
    const settings::Reader read = m_app.settingsReader();
    for (int n = 0; n < kSlots - 1; ++n) {
        if (QComboBox* combo = m_pickCombos[n]) {
            combo->clear();
            combo->clearEditText();
        }
        if (keys().offersPickList(read, n)) {
            recordedit::showComboOver(pickCombo(n), fieldBox(n), fieldText(n),
                                      recordedit::readPickList(m_app, keys().list(n)));
        }
    }
}

void SiteWindow::HidePickLists()
{
    // An empty combo leaves the box's text as it was.
    for (int n = 0; n < kSlots - 1; ++n) {
        QComboBox* combo = m_pickCombos[n];
        if (!combo)
            continue;
        combo->hide();
        if (!combo->currentText().isEmpty())
            setFieldText(n, combo->currentText());
    }
}

void SiteWindow::settleAfterFailure()
{
    button(2)->setText(kDeleteCaption);
    for (QComboBox* combo : m_pickCombos) {
        if (combo)
            combo->hide();
    }
    try {
        indexPanel()->ReloadIndex();
        if (m_app.AppState == ProgramState::AddEdit)
            SetAppState(m_app.SiteRs && m_app.SiteRs->RecordCount() > 0 ? ProgramState::Data : ProgramState::NoData);
    } catch (const std::exception&) {
        // The failure is reported already; show nothing that cannot be read.
        indexPanel()->clearRows();
        clearFields();
        SetAppState(ProgramState::NoData);
    }
}

// ---- application state

void SiteWindow::SetAppState(ProgramState state)
{
    m_app.AppState = state;
    const bool closed = state == ProgramState::Closed;
    const bool noData = state == ProgramState::NoData;
    const bool hasData = state == ProgramState::Data;
    const bool addEdit = state == ProgramState::AddEdit;

    // Site window: index panel, field boxes and record buttons.
    indexPanel()->setPanelEnabled(hasData);
    setBoxesEditable(addEdit);
    button(0)->setEnabled(noData || hasData);
    button(1)->setEnabled(hasData);
    button(2)->setEnabled(hasData || addEdit);
    button(3)->setEnabled(addEdit);

    // Bird window: as a whole, its index panel and its record buttons.
    if (hasData)
        m_birdWindow->setEnabled(true);
    else if (addEdit)
        m_birdWindow->setEnabled(false);
    if (closed)
        m_birdWindow->indexPanel()->setPanelEnabled(false);
    if (!addEdit) {
        for (int i = 0; i < 3; ++i)
            m_birdWindow->button(i)->setEnabled(hasData);
        m_birdWindow->button(3)->setEnabled(false);
    }

    // Menus of the site window.
    for (const char* name : {"mFNew", "mFOpen", "mFCopy", "mFMerge", "mFPack", "mFLanguage"})
        action(QLatin1String(name))->setEnabled(closed);
    for (int n = 0; n < RecentFiles::kCount; ++n)
        action(recentItemName(n))->setEnabled(closed);
    for (const char* name :
         {"mFClose", "mFBirds", "mFLists", "mFConfig", "mFExchange", "mFImportRecords", "mFUpdateNames"})
        action(QLatin1String(name))->setEnabled(noData || hasData);
    action(QStringLiteral("mFExit"))->setEnabled(true);
    action(QStringLiteral("mReports"))->setEnabled(hasData);
    action(QStringLiteral("mFEbird"))->setEnabled(hasData);
    action(QStringLiteral("mWindow"))->setEnabled(!addEdit);
    action(QStringLiteral("mHelp"))->setEnabled(true);

    // Menus of the bird window.
    if (!addEdit) {
        m_birdWindow->action(QStringLiteral("mFLists"))->setEnabled(!closed);
        m_birdWindow->action(QStringLiteral("mFConfig"))->setEnabled(!closed);
    }
}

// ---- data files

void SiteWindow::showOuting(qint64 recno)
{
    const QScopedValueRollback following(m_followingBird, true);
    if (!indexPanel()->showRecord(recno))
        indexPanel()->ReloadIndexAt(recno);
}

void SiteWindow::siteRecordChanged()
{
    if (!m_followingBird)
        m_birdWindow->indexPanel()->ReloadIndex();
}

QString SiteWindow::shownName(const QString& path)
{
    if (path.size() > 30)
        return QStringLiteral("...") + path.right(27);
    return path;
}

void SiteWindow::LoadDataFile(const QString& path)
{
    m_app.DataFilePath = path;
    setWindowTitle(QStringLiteral("Avilog32 [") + shownName(path) + QLatin1Char(']'));

    m_app.RefDb = engine::OpenDatabase(m_app.referenceFilePath(), engine::FileKind::ReferenceFile);
    // The windows read their settings and both index lists in many small statements: in one
    // transaction they take the file's lock once instead of once each. The defaults, written only
    // into an empty store, join it and are committed with it.
    engine::Transaction reading(*m_app.DataDb);
    m_app.VarsRs = m_app.DataDb->OpenRecordset(QStringLiteral("VARS"));
    m_app.QueryRs = m_app.DataDb->OpenRecordset(QStringLiteral("QUERY"));
    m_app.VarsRs->SetIndex(QStringLiteral("IVAR"));

    if (m_app.VarsRs->RecordCount() < 1) {
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        settings::ScreenMetrics metrics;
        if (screen) {
            metrics.screenWidth = twips::fromPixelsX(screen->geometry().width());
            metrics.screenHeight = twips::fromPixelsY(screen->geometry().height());
        }
        // The outer size, title bar included, so that the default place keeps the whole window
        // on the screen.
        const QSize birdSize = m_birdWindow->isVisible() ? m_birdWindow->frameGeometry().size() : m_birdWindow->size();
        metrics.birdWindowWidth = twips::fromPixelsX(birdSize.width());
        metrics.birdWindowHeight = twips::fromPixelsY(birdSize.height());
        settings::writeDefaultSettings(*m_app.DataDb, *m_app.VarsRs, metrics);
    }

    m_birdWindow->layOut();
    layOut();
    reading.commit();

    ToggleHourglass();
}

// ---- File menu

void SiteWindow::newDataFile()
{
    if (const std::optional<QString> path = askDataFile(DataFileStep::Create))
        showDataFile(*path, DataFileStep::Create);
}

void SiteWindow::openDataFile()
{
    if (const std::optional<QString> path = askDataFile(DataFileStep::Open))
        showDataFile(*path, DataFileStep::Open);
}

std::optional<QString> SiteWindow::askDataFile(DataFileStep step)
{
    const bool create = step == DataFileStep::Create;
    QFileDialog dialog(this, create ? QStringLiteral("New Database") : QStringLiteral("Open Database"),
                       QDir::currentPath(), kFileFilter);
    dialog.setObjectName(QStringLiteral("cd1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (create) {
        // The user types the name of a new file; a name that exists is refused by the engine, which
        // leaves that file untouched, so there is nothing to confirm.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    } else {
        // The folder must exist; a file name that does not is refused by the engine with its sentence.
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("mdb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void SiteWindow::showDataFile(const QString& path, DataFileStep step)
{
    ToggleHourglass();
    try {
        m_app.closeFiles();
        if (step == DataFileStep::Create) {
            m_app.DataDb = engine::CreateDatabase(path, engine::FileKind::DataFile);
            schema::createDataFileSchema(*m_app.DataDb);
        } else {
            m_app.DataDb = engine::OpenDatabase(path, engine::FileKind::DataFile);
        }
        LoadDataFile(path);
    } catch (const std::exception& error) {
        failOpen(failureText(error));
        return;
    }
    m_recentFiles.add(path);
    showRecentFiles();
}

QString SiteWindow::recentItemName(int n)
{
    return QStringLiteral("mFRecent(%1)").arg(n);
}

void SiteWindow::showRecentFiles()
{
    const QStringList paths = m_recentFiles.paths();
    for (int n = 0; n < RecentFiles::kCount; ++n) {
        QAction* item = action(recentItemName(n));
        const QString path = paths.value(n);
        item->setVisible(!path.isEmpty());
        item->setData(path);
        // The caption's short form of the name; "&" in a name is not a mnemonic.
        QString shown = shownName(QDir::toNativeSeparators(path));
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        item->setText(QStringLiteral("&%1 %2").arg(n + 1).arg(shown));
        item->setToolTip(QDir::toNativeSeparators(path));
    }
    m_recentSeparator->setVisible(!paths.isEmpty());
}

void SiteWindow::openRecentFile(int n)
{
    const QString path = action(recentItemName(n))->data().toString();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        m_recentFiles.remove(path);
        showRecentFiles();
        showError(this, QStringLiteral("The data file %1 is no longer there, so it was taken off the list of recent "
                                       "files. Use Open to find it where it is now.")
                            .arg(QDir::toNativeSeparators(path)));
        return;
    }
    showDataFile(path, DataFileStep::Open);
}

void SiteWindow::failOpen(const QString& text)
{
    // Nothing of a failed open stays: no file half open, no caption naming a file that is not
    // shown, the menus of "CLOSED".
    HourglassOff();
    emptyWindows();
    m_app.closeFiles();
    showError(this, text);
}

void SiteWindow::closeDataFile()
{
    m_app.closeFiles();
    emptyWindows();
}

void SiteWindow::importRecords()
{
    if (!m_app.DataDb || !m_app.VarsRs)
        return;
    FormImportRecords wizard(m_app, this);
    wizard.exec();
    // Fields the import named show their labels at once, in the window and its field chooser.
    for (const exchange::FieldName& name : wizard.namedFields())
        applySlot(name.slot);
    if (!wizard.namedFields().isEmpty()) {
        buildFieldList();
        indexPanel()->selectFirstEntry();
    } else if (wizard.recordsAdded() > 0) {
        indexPanel()->ReloadIndex();
    }
}

void SiteWindow::updateSpeciesNames()
{
    if (!m_app.DataDb || !m_app.VarsRs)
        return;
    if (reference::showUpdateNamesDialog(m_app, this) > 0) {
        indexPanel()->ReloadIndex();
        m_birdWindow->indexPanel()->ReloadIndex();
    }
}

void SiteWindow::emptyWindows()
{
    indexPanel()->reset();
    m_birdWindow->indexPanel()->reset();
    clearFields();
    m_birdWindow->clearFields();
    showFrames();
    m_birdWindow->showFrames();
    setWindowTitle(QStringLiteral("Avilog32"));
    SetAppState(ProgramState::Closed);
}

void SiteWindow::exitProgram()
{
    // The bird window stores its place and then closes this window, which ends the program; it
    // stays open when the user keeps a record being added or edited.
    if (!m_birdWindow->close())
        return;
    if (!unloading())
        close();
}

bool SiteWindow::settlePendingRecords()
{
    // One window at a time adds or edits: the other is disabled meanwhile.
    return settlePendingRecord() && m_birdWindow->settlePendingRecord();
}

// ---- window events

void SiteWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The bird window opens beside this one.
    m_birdWindow->move(frameGeometry().right() + 8, y());
    m_birdWindow->show();
}

void SiteWindow::closeEvent(QCloseEvent* event)
{
    if (!unloading() && !settlePendingRecords()) {
        event->ignore();
        return;
    }
    const bool closed = m_app.AppState == ProgramState::Closed;
    if (beginUnload()) {
        if (!closed)
            m_app.closeFiles();
        m_birdWindow->hideAtEnd();
        m_app.EndProgram();
    }
    event->accept();
}
