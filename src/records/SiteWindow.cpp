#include "SiteWindow.h"

#include "BirdWindow.h"
#include "IndexPanel.h"
#include "LayoutDrag.h"
#include "RecordEdit.h"
#include "SlotLayout.h"
#include "config/ConfigCommands.h"
#include "reference/ReferenceList.h"
#include "core/data/Characters.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/Engine.h"
#include "core/gui/AboutBox.h"
#include "core/gui/App.h"
#include "core/gui/FrameStyle.h"
#include "core/gui/Hourglass.h"
#include "core/gui/Messages.h"
#include "core/gui/Placement.h"
#include "core/gui/Twips.h"
#include "core/gui/WhatsThis.h"
#include "maintenance/MaintenanceCommands.h"
#include "query/QueryCommands.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWhatsThis>

#include <stdexcept>

namespace {

const QString kClosed = QStringLiteral("CLOSED");
const QString kNoData = QStringLiteral("NODATA");
const QString kData = QStringLiteral("DATA");
const QString kAddEdit = QStringLiteral("ADDEDIT");

// Design sizes in twips.
constexpr int kWindowWidth = 6195;
constexpr int kWindowHeight = 4500;
constexpr int kBoxHeight = 285;
constexpr int kNoteHeight = 540;
constexpr int kPickComboWidth = 465;
constexpr int kPickComboHeight = 315;
constexpr int kRecordsWidth = 2865;
constexpr int kRecordsHeight = 690;

const QString kDeleteCaption = QStringLiteral("&Delete");
const QString kCancelCaption = QStringLiteral("&Cancel");

// Sizes of the site record's fields in characters: f0 to f7, and the note f8.
constexpr int kFieldSize = 40;
constexpr int kNoteSize = 255;

const QString kFileFilter = QStringLiteral("Access DB (*.mdb);;All Files (*)");

} // namespace

// Buttons of a Records frame, in twips inside the frame: four in a row.
static void placeRecordButtons(const std::array<QPushButton*, 4>& buttons)
{
    for (int i = 0; i < 4; ++i)
        buttons[i]->setGeometry(twips::toPixels(120 + 675 * i, 225, 615, 375));
}

SiteWindow::SiteWindow(App& app, QWidget* parent)
    : QMainWindow(parent, placement::sizableWindowFlags())
    , m_app(app)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Avilog32"));

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("Form1Area"));
    area->setFont(slotlayout::recordFont());
    setCentralWidget(area);
    buildEditArea(area);
    m_layoutDrag = new LayoutDrag(m_app, kPrefix, area, QList<QWidget*>(m_boxes.begin(), m_boxes.end()),
                                  QList<QLabel*>(m_labels.begin(), m_labels.end()), m_indexPanel, m_recordsFrame, this);
    buildMenus();

    m_birdWindow = new BirdWindow(app, this);
    designLayout();
    whatsthis::apply(this);

    resize(twips::toPixelsX(kWindowWidth), twips::toPixelsY(kWindowHeight));
    move(twips::toPixelsX(100), twips::toPixelsY(100));
    SetAppState(kClosed);
}

SiteWindow::~SiteWindow()
{
    delete m_birdWindow;
}

// ---- building the window

void SiteWindow::buildEditArea(QWidget* area)
{
    // Labels first, so that the frames and boxes lie above them: a long label must not catch the
    // clicks meant for the index beside it.
    for (int n = 0; n < kSlots; ++n) {
        auto* label = new QLabel(QStringLiteral("Label1"), area);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(n));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFont(slotlayout::labelFont(area->font()));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->resize(twips::toPixelsX(slotlayout::kLabelWidth), twips::toPixelsY(slotlayout::kLabelHeight));
        m_labels[n] = label;
    }

    IndexPanel::Params params;
    params.database = [this] { return m_app.DataDb.get(); };
    params.recordset = &m_app.SiteRs;
    params.fullList = [](const QString& field) {
        return IndexPanel::Statement{QStringLiteral("select * from SITLOG ORDER BY ") + field, {}};
    };
    params.search = [](const QString& field, const QString& text) {
        return IndexPanel::Statement{QStringLiteral("select * from SITLOG where [%1] like ?").arg(field),
                                     {engine::Value(QLatin1Char('*') + text + QLatin1Char('*'))}};
    };
    params.searchDelayMs = 2000;
    params.setState = [this](bool hasRecords) { SetAppState(hasRecords ? kData : kNoData); };
    params.showCurrent = [this](engine::Recordset& current) {
        for (int n = 0; n < kSlots; ++n)
            setFieldText(n, current.Fields(QStringLiteral("f%1").arg(n)).toText());
    };
    params.clearCurrent = [this] { clearFields(); };
    params.afterReload = [this] { m_birdWindow->indexPanel()->ReloadIndex(); };
    params.afterRowClick = [this](engine::Recordset&) { m_birdWindow->indexPanel()->ReloadIndex(); };
    m_indexPanel = new IndexPanel(std::move(params), area);
    m_indexPanel->chooser()->addItem(QStringLiteral("Sitlog"));

    for (int n = 0; n < kSlots; ++n) {
        QWidget* box = nullptr;
        if (n == kSlots - 1) {
            auto* note = new QPlainTextEdit(area);
            note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            note->setTabChangesFocus(true);
            box = note;
            box->resize(twips::toPixelsX(3090), twips::toPixelsY(kNoteHeight));
        } else {
            box = new QLineEdit(area);
            box->resize(twips::toPixelsX(3090), twips::toPixelsY(kBoxHeight));
        }
        box->setObjectName(QStringLiteral("Text1(%1)").arg(n));
        m_boxes[n] = box;
    }
    // The pick-list combos are built when a slot first offers its pick list (pickCombo): most
    // slots never have one, and an editable combo is costly to build at every start.

    m_recordsFrame = new QGroupBox(QStringLiteral("Records"), area);
    m_recordsFrame->setObjectName(QStringLiteral("Frame1"));
    styleFrame(m_recordsFrame);
    m_recordsFrame->resize(twips::toPixelsX(kRecordsWidth), twips::toPixelsY(kRecordsHeight));
    const QStringList captions{QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete"),
                               QStringLiteral("&Update")};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(captions[i], m_recordsFrame);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        m_buttons[i] = button;
        connect(button, &QPushButton::clicked, this, [this, i] { recordCommand(i); });
    }
    placeRecordButtons(m_buttons);
}

void SiteWindow::buildMenus()
{
    auto item = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    auto topMenu = [this](const QString& name, const QString& caption) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        return menu;
    };

    QMenu* file = topMenu(QStringLiteral("mFile"), QStringLiteral("&File"));
    connect(item(file, QStringLiteral("mFNew"), QStringLiteral("&New")), &QAction::triggered, this,
            &SiteWindow::newDataFile);
    connect(item(file, QStringLiteral("mFOpen"), QStringLiteral("&Open")), &QAction::triggered, this,
            &SiteWindow::openDataFile);
    file->addSeparator();
    connect(item(file, QStringLiteral("mFCopy"), QStringLiteral("&Copy Wizard")), &QAction::triggered, this,
            [this] { maintenance::showCopyWizard(m_app, this); });
    connect(item(file, QStringLiteral("mFMerge"), QStringLiteral("&Import Wizard")), &QAction::triggered, this,
            [this] { maintenance::showImportWizard(m_app, this); });
    file->addSeparator();
    connect(item(file, QStringLiteral("mFClose"), QStringLiteral("C&lose")), &QAction::triggered, this,
            &SiteWindow::closeDataFile);
    file->addSeparator();
    connect(item(file, QStringLiteral("mFLists"), QStringLiteral("Pic&k Lists")), &QAction::triggered, this,
            [this] { config::showPickLists(m_app, config::Side::Site, this); });
    connect(item(file, QStringLiteral("mFConfig"), QStringLiteral("Con&figure")), &QAction::triggered, this,
            [this] { config::showConfigure(m_app, *this, config::Side::Site, this); });
    file->addSeparator();
    connect(item(file, QStringLiteral("mFPack"), QStringLiteral("&Pack")), &QAction::triggered, this,
            [this] { maintenance::packDatabase(m_app, this); });
    connect(item(file, QStringLiteral("mFBirds"), QStringLiteral("&Birds")), &QAction::triggered, this,
            [this] { reference::showReferenceEditor(m_app, this); });
    file->addSeparator();
    connect(item(file, QStringLiteral("mFExit"), QStringLiteral("E&xit")), &QAction::triggered, this,
            &SiteWindow::exitProgram);

    QMenu* reports = topMenu(QStringLiteral("mReports"), QStringLiteral("&Reports"));
    connect(item(reports, QStringLiteral("mRQuer"), QStringLiteral("&Run Query")), &QAction::triggered, this,
            [this] { runQuery(m_app, this); });
    connect(item(reports, QStringLiteral("mREdit"), QStringLiteral("&Edit Query")), &QAction::triggered, this,
            [this] { showSqlEditor(m_app, this); });
    connect(item(reports, QStringLiteral("mRWizard"), QStringLiteral("&Query Wizard")), &QAction::triggered, this,
            [this] { showQueryWizard(m_app, this); });

    QAction* window = menuBar()->addAction(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("mWindow"));
    connect(window, &QAction::triggered, this, [this] {
        m_birdWindow->show();
        m_birdWindow->raise();
        m_birdWindow->activateWindow();
    });

    QMenu* help = topMenu(QStringLiteral("mHelp"), QStringLiteral("&Help"));
    QAction* contents = item(help, QStringLiteral("mHHelp"), QStringLiteral("&Help"));
    contents->setShortcut(QKeySequence::HelpContents);
    connect(contents, &QAction::triggered, this, [this] { m_app.showHelp(this); });
    QAction* whatsThis = item(help, QStringLiteral("mHelpWhat"), QStringLiteral("&What's This"));
    whatsThis->setShortcut(QKeySequence::WhatsThis);
    connect(whatsThis, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(item(help, QStringLiteral("mHAbout"), QStringLiteral("&About")), &QAction::triggered, this, [this] {
        AboutBox about(this);
        about.exec();
    });
}

void SiteWindow::designLayout()
{
    // Before a data file is opened the window shows the default layout with its design captions.
    const slotlayout::Settings defaults = slotlayout::fromDefaults();
    const QFont measure = centralWidget()->font();
    for (int n = 0; n < kSlots; ++n) {
        slotlayout::layoutSlot(defaults, kPrefix, n, m_labels[n], m_boxes[n], measure);
        m_labels[n]->setText(QStringLiteral("Label1"));
    }
    slotlayout::placeFrame(defaults, kPrefix, 10, m_indexPanel);
    slotlayout::placeFrame(defaults, kPrefix, 11, m_recordsFrame);
    m_birdWindow->designLayout();
}

QAction* SiteWindow::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

// ---- field boxes

QString SiteWindow::fieldText(int n) const
{
    if (auto* note = qobject_cast<QPlainTextEdit*>(m_boxes[n]))
        return note->toPlainText();
    return static_cast<QLineEdit*>(m_boxes[n])->text();
}

void SiteWindow::setFieldText(int n, const QString& text)
{
    if (auto* note = qobject_cast<QPlainTextEdit*>(m_boxes[n]))
        note->setPlainText(text);
    else
        static_cast<QLineEdit*>(m_boxes[n])->setText(text);
}

void SiteWindow::clearFields()
{
    for (int n = 0; n < kSlots; ++n)
        setFieldText(n, QString());
}

// ---- record commands

void SiteWindow::recordCommand(int i)
{
    try {
        switch (i) {
        case 0:
            addRecord();
            break;
        case 1:
            editRecord();
            break;
        case 2:
            if (m_buttons[2]->text() == kCancelCaption)
                cancelRecord();
            else
                deleteRecord();
            break;
        case 3:
            updateRecord();
            break;
        default:
            break;
        }
    } catch (const std::exception& error) {
        if (m_app.SiteRs && m_app.SiteRs->editMode() != engine::Recordset::EditMode::None) {
            try {
                m_app.SiteRs->CancelUpdate();
            } catch (const std::exception&) {
            }
        }
        showError(this, failureText(error));
        settleAfterFailure();
    }
}

void SiteWindow::addRecord()
{
    EditMode = QStringLiteral("ADD");
    SetAppState(kAddEdit);
    m_buttons[2]->setText(kCancelCaption);
    clearFields();
    // Today's date even when the date slot is hidden, so that Update passes the date check.
    setFieldText(0, engine::dates::storedDate(QDate::currentDate()));
    ShowPickLists();
}

void SiteWindow::editRecord()
{
    EditMode = QStringLiteral("EDIT");
    SetAppState(kAddEdit);
    m_buttons[2]->setText(kCancelCaption);
    ShowPickLists();
}

void SiteWindow::deleteRecord()
{
    const auto answer = showMessage(this, QStringLiteral("Delete Record?"), QStringLiteral("Delete"),
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    if (!m_app.SiteRs)
        return;
    // The data file's relation deletes the site record's birds with it, in the same statement.
    m_app.SiteRs->Delete();
    m_indexPanel->ReloadIndex();
}

void SiteWindow::cancelRecord()
{
    m_buttons[2]->setText(kDeleteCaption);
    HidePickLists();
    // The reload sets "DATA" or "NODATA" by the records it finds, and makes the last one current.
    m_indexPanel->ReloadIndex();
    SetAppState(m_app.SiteRs && m_app.SiteRs->RecordCount() > 0 ? kData : kNoData);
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
        showMessage(this, m_labels[0]->text() + QStringLiteral(" must be a date"), QStringLiteral("Data Error"));
        return;
    }
    const QString stored = engine::dates::storedDate(*date);
    setFieldText(0, stored);
    if (dateFromCombo)
        dateCombo->setEditText(stored);

    if (!m_app.SiteRs)
        throw std::runtime_error("The site record cannot be stored because no data file is open.");
    engine::Recordset& rs = *m_app.SiteRs;

    QList<QComboBox*> shownCombos;
    for (QComboBox* combo : m_pickCombos) {
        if (combo && !combo->isHidden())
            shownCombos << combo;
    }
    try {
        if (EditMode == QLatin1String("ADD"))
            rs.AddNew();
        else
            rs.Edit();
        HidePickLists();
        WriteSiteFields();
        rs.Update();
    } catch (const std::exception& error) {
        // Nothing was written: the record being added or edited stays in the boxes, with its pick
        // lists, so the user can try again or cancel.
        if (rs.editMode() != engine::Recordset::EditMode::None) {
            try {
                rs.CancelUpdate();
            } catch (const std::exception&) {
            }
        }
        showError(this, failureText(error));
        for (QComboBox* combo : shownCombos) {
            combo->raise();
            combo->show();
        }
        return;
    }

    m_buttons[2]->setText(kDeleteCaption);
    if (EditMode == QLatin1String("ADD")) {
        m_indexPanel->ReloadIndex();
    } else {
        // The edited record stays current and keeps its place until the next reload.
        m_indexPanel->RedrawIndex();
        SetAppState(kData);
    }
}

void SiteWindow::WriteSiteFields()
{
    engine::Recordset& rs = *m_app.SiteRs;
    // Hidden slots are not written: a new record keeps Null there, an edited one its old values.
    for (int n = 0; n < kSlots; ++n) {
        if (!settings::isTrue(m_app.GetVariable(kPrefix + QString::number(n) + QStringLiteral("visible"))))
            continue;
        const int size = n == kSlots - 1 ? kNoteSize : kFieldSize;
        rs.SetField(QStringLiteral("f%1").arg(n), engine::Value(characters::first(fieldText(n), size)));
    }
}

QComboBox* SiteWindow::pickCombo(int n)
{
    if (!m_pickCombos[n]) {
        QComboBox* combo = recordedit::makePickCombo(centralWidget(), QStringLiteral("cb1(%1)").arg(n));
        combo->resize(twips::toPixelsX(kPickComboWidth), twips::toPixelsY(kPickComboHeight));
        m_pickCombos[n] = combo;
    }
    return m_pickCombos[n];
}

void SiteWindow::ShowPickLists()
{
    for (int n = 0; n < kSlots - 1; ++n) {
        if (QComboBox* combo = m_pickCombos[n]) {
            combo->clear();
            combo->clearEditText();
        }
        const QString key = kPrefix + QString::number(n);
        if (settings::isTrue(m_app.GetVariable(key + QStringLiteral("pick")))
            && settings::isTrue(m_app.GetVariable(key + QStringLiteral("visible")))) {
            recordedit::showComboOver(pickCombo(n), m_boxes[n], fieldText(n),
                                      recordedit::readPickList(m_app, kPrefix + QStringLiteral("list") + QString::number(n)));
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
    m_buttons[2]->setText(kDeleteCaption);
    for (QComboBox* combo : m_pickCombos) {
        if (combo)
            combo->hide();
    }
    try {
        m_indexPanel->ReloadIndex();
        if (m_app.AppState == kAddEdit)
            SetAppState(m_app.SiteRs && m_app.SiteRs->RecordCount() > 0 ? kData : kNoData);
    } catch (const std::exception&) {
        // The failure is reported already; show nothing that cannot be read.
        m_indexPanel->clearRows();
        clearFields();
        SetAppState(kNoData);
    }
}

// ---- application state

void SiteWindow::SetAppState(const QString& state)
{
    m_app.AppState = state;
    const bool closed = state == kClosed;
    const bool noData = state == kNoData;
    const bool data = state == kData;
    const bool addEdit = state == kAddEdit;
    if (!closed && !noData && !data && !addEdit)
        return;

    // Site window: index panel and record buttons.
    m_indexPanel->setPanelEnabled(data);
    m_buttons[0]->setEnabled(noData || data);
    m_buttons[1]->setEnabled(data);
    m_buttons[2]->setEnabled(data || addEdit);
    m_buttons[3]->setEnabled(addEdit);

    // Bird window: as a whole, its index panel and its record buttons.
    if (data)
        m_birdWindow->setEnabled(true);
    else if (addEdit)
        m_birdWindow->setEnabled(false);
    if (closed)
        m_birdWindow->indexPanel()->setPanelEnabled(false);
    if (!addEdit) {
        for (int i = 0; i < 3; ++i)
            m_birdWindow->button(i)->setEnabled(data);
        m_birdWindow->button(3)->setEnabled(false);
    }

    // Menus of the site window.
    for (const char* name : {"mFNew", "mFOpen", "mFCopy", "mFMerge", "mFPack"})
        action(QLatin1String(name))->setEnabled(closed);
    for (const char* name : {"mFClose", "mFBirds", "mFLists", "mFConfig"})
        action(QLatin1String(name))->setEnabled(noData || data);
    action(QStringLiteral("mFExit"))->setEnabled(true);
    action(QStringLiteral("mReports"))->setEnabled(data);
    action(QStringLiteral("mWindow"))->setEnabled(!addEdit);
    action(QStringLiteral("mHelp"))->setEnabled(true);

    // Menus of the bird window.
    if (!addEdit) {
        m_birdWindow->action(QStringLiteral("mFLists"))->setEnabled(!closed);
        m_birdWindow->action(QStringLiteral("mFConfig"))->setEnabled(!closed);
    }
}

// ---- layout from the slots

void SiteWindow::applySlot(int n)
{
    slotlayout::layoutSlot(slotlayout::fromStore(m_app), kPrefix, n, m_labels[n], m_boxes[n],
                           centralWidget()->font());
}

void SiteWindow::buildFieldList()
{
    slotlayout::buildFieldList(m_app, m_indexPanel, kPrefix, kLastListed);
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

    m_indexPanel->hide();
    m_recordsFrame->hide();
    for (int n = 0; n < kSlots; ++n)
        applySlot(n);
    buildFieldList();
    if (m_indexPanel->chooser()->count() == 0) {
        throw std::runtime_error("The site window has no field to list in its index: fields 0 to 7 are all "
                                 "hidden in the settings of this data file.");
    }
    m_indexPanel->selectFirstEntry();
    const slotlayout::Settings stored = slotlayout::fromStore(m_app);
    slotlayout::placeFrame(stored, kPrefix, 10, m_indexPanel);
    slotlayout::placeFrame(stored, kPrefix, 11, m_recordsFrame);
    m_indexPanel->show();
    m_recordsFrame->show();
    placement::applyStored(m_app, this, kPrefix);

    ToggleHourglass();
}

// ---- File menu

void SiteWindow::newDataFile()
{
    QFileDialog dialog(this, QStringLiteral("New Database"), QDir::currentPath(), kFileFilter);
    dialog.setObjectName(QStringLiteral("cd1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The user types the name of a new file; a name that exists is refused by the engine, which
    // leaves that file untouched, so there is nothing to confirm.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("mdb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();

    ToggleHourglass();
    try {
        m_app.closeFiles();
        m_app.DataDb = engine::CreateDatabase(path, engine::FileKind::DataFile);
        schema::createDataFileSchema(*m_app.DataDb);
        LoadDataFile(path);
    } catch (const std::exception& error) {
        failOpen(failureText(error));
    }
}

void SiteWindow::openDataFile()
{
    QFileDialog dialog(this, QStringLiteral("Open Database"), QDir::currentPath(), kFileFilter);
    dialog.setObjectName(QStringLiteral("cd1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The folder must exist; a file name that does not is refused by the engine with its sentence.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("mdb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();

    ToggleHourglass();
    try {
        m_app.closeFiles();
        m_app.DataDb = engine::OpenDatabase(path, engine::FileKind::DataFile);
        LoadDataFile(path);
    } catch (const std::exception& error) {
        failOpen(failureText(error));
    }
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

void SiteWindow::emptyWindows()
{
    m_indexPanel->reset();
    m_birdWindow->indexPanel()->reset();
    clearFields();
    m_birdWindow->clearFields();
    m_indexPanel->show();
    m_recordsFrame->show();
    m_birdWindow->showFrames();
    setWindowTitle(QStringLiteral("Avilog32"));
    SetAppState(kClosed);
}

void SiteWindow::exitProgram()
{
    // The bird window stores its place and then closes this window, which ends the program.
    m_birdWindow->close();
    if (!m_unloaded)
        close();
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
    if (!m_unloaded) {
        m_unloaded = true;
        if (m_app.AppState != kClosed) {
            placement::storePosition(m_app, this, kPrefix);
            m_app.closeFiles();
        }
        m_birdWindow->hideAtEnd();
        m_app.EndProgram();
    }
    event->accept();
}

void SiteWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!m_unloaded)
        placement::followSizeLock(m_app, this, kPrefix);
}
