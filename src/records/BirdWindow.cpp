#include "BirdWindow.h"

#include "IndexPanel.h"
#include "LayoutDrag.h"
#include "RecordEdit.h"
#include "SiteWindow.h"
#include "SlotLayout.h"
#include "config/ConfigCommands.h"
#include "reference/ReferenceList.h"
#include "core/data/Characters.h"
#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "core/gui/App.h"
#include "core/gui/FrameStyle.h"
#include "core/gui/Messages.h"
#include "core/gui/Placement.h"
#include "core/gui/Twips.h"
#include "core/gui/WhatsThis.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWhatsThis>

#include <stdexcept>

namespace {

const QString kClosed = QStringLiteral("CLOSED");
const QString kNoData = QStringLiteral("NODATA");
const QString kData = QStringLiteral("DATA");
const QString kAddEdit = QStringLiteral("ADDEDIT");

// Design sizes in twips. The window is designed at its stored default size, which holds the
// default layout (the Records frame ends 3390 twips down) and keeps the default place, computed
// from this size, on the screen.
constexpr int kWindowWidth = 6420;
constexpr int kWindowHeight = 4185;
constexpr int kBoxWidth = 2340;
constexpr int kBoxHeight = 285;
constexpr int kNoteHeight = 540;
constexpr int kRecordsWidth = 2865;
constexpr int kRecordsHeight = 690;

const QString kDeleteCaption = QStringLiteral("&Delete");
const QString kCancelCaption = QStringLiteral("&Cancel");

// Sizes of the bird record's text fields in characters: f0 to f3, and the note f5.
constexpr int kFieldSize = 40;
constexpr int kNoteSize = 255;
constexpr int kNumberSlot = 4;

} // namespace

BirdWindow::BirdWindow(App& app, SiteWindow* siteWindow)
    : QMainWindow(nullptr, placement::sizableWindowFlags())
    , m_app(app)
    , m_siteWindow(siteWindow)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Birds"));

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("Form4Area"));
    area->setFont(slotlayout::recordFont());
    setCentralWidget(area);
    buildEditArea(area);
    m_layoutDrag = new LayoutDrag(m_app, kPrefix, area, QList<QWidget*>(m_boxes.begin(), m_boxes.end()),
                                  QList<QLabel*>(m_labels.begin(), m_labels.end()), m_indexPanel, m_recordsFrame, this);
    buildMenus();
    whatsthis::apply(this);

    resize(twips::toPixelsX(kWindowWidth), twips::toPixelsY(kWindowHeight));
}

BirdWindow::~BirdWindow() = default;

void BirdWindow::buildEditArea(QWidget* area)
{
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
    params.recordset = &m_app.BirdRs;
    params.fullList = [this](const QString&) {
        return IndexPanel::Statement{QStringLiteral("select * from BIRDS where LINK = ?"),
                                     {engine::Value(currentSiteRecord())}};
    };
    params.search = [](const QString& field, const QString& text) {
        // Birds of every site record match, not only those of the current one.
        return IndexPanel::Statement{QStringLiteral("select * from BIRDS where [%1] like ?").arg(field),
                                     {engine::Value(QLatin1Char('*') + text + QLatin1Char('*'))}};
    };
    params.searchDelayMs = 1500;
    params.canReload = [this] { return m_app.AppState != kClosed; };
    params.setState = [this](bool hasRecords) { SetBirdState(hasRecords ? kData : kNoData); };
    params.showCurrent = [this](engine::Recordset& current) {
        for (int n = 0; n < kSlots; ++n)
            setFieldText(n, current.Fields(QStringLiteral("f%1").arg(n)).toText());
    };
    params.clearCurrent = [this] { clearFields(); };
    m_indexPanel = new IndexPanel(std::move(params), area);
    m_indexPanel->chooser()->addItem(QStringLiteral("Sitlog"));

    for (int n = 0; n < kSlots; ++n) {
        QWidget* box = nullptr;
        if (n == kSlots - 1) {
            auto* note = new QPlainTextEdit(area);
            note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            note->setTabChangesFocus(true);
            box = note;
            box->resize(twips::toPixelsX(kBoxWidth), twips::toPixelsY(kNoteHeight));
        } else {
            box = new QLineEdit(area);
            box->resize(twips::toPixelsX(kBoxWidth), twips::toPixelsY(kBoxHeight));
        }
        box->setObjectName(QStringLiteral("Text1(%1)").arg(n));
        m_boxes[n] = box;
    }
    // The pick-list combos are built when a slot first offers its pick list (pickCombo).
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(QStringLiteral("..."), area);
        button->setObjectName(QStringLiteral("cmd(%1)").arg(i));
        button->resize(twips::toPixelsX(315), twips::toPixelsY(315));
        button->hide();
        m_pickerButtons[i] = button;
        connect(button, &QPushButton::clicked, this, [this, i] { Q_EMIT pickerRequested(i); });
    }
    // The picker fills the English and Latin boxes of this window when a species is chosen.
    connect(this, &BirdWindow::pickerRequested, this, [this](int i) { reference::showBirdPicker(m_app, this, i); });

    m_recordsFrame = new QGroupBox(QStringLiteral("Records"), area);
    m_recordsFrame->setObjectName(QStringLiteral("Frame1"));
    styleFrame(m_recordsFrame);
    m_recordsFrame->resize(twips::toPixelsX(kRecordsWidth), twips::toPixelsY(kRecordsHeight));
    const QStringList captions{QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete"),
                               QStringLiteral("&Update")};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(captions[i], m_recordsFrame);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        button->setGeometry(twips::toPixels(120 + 675 * i, 225, 615, 375));
        m_buttons[i] = button;
        connect(button, &QPushButton::clicked, this, [this, i] { recordCommand(i); });
    }
}

void BirdWindow::buildMenus()
{
    auto item = [](QMenu* menu, const QString& name, const QString& caption) {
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
    connect(item(file, QStringLiteral("mFLists"), QStringLiteral("Pick &Lists")), &QAction::triggered, this,
            [this] { config::showPickLists(m_app, config::Side::Bird, this); });
    connect(item(file, QStringLiteral("mFConfig"), QStringLiteral("Con&figure")), &QAction::triggered, this,
            [this] { config::showConfigure(m_app, *this, config::Side::Bird, this); });

    QAction* window = menuBar()->addAction(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("mWindow"));
    connect(window, &QAction::triggered, this, [this] {
        m_siteWindow->show();
        m_siteWindow->raise();
        m_siteWindow->activateWindow();
    });

    QMenu* help = topMenu(QStringLiteral("mHelp"), QStringLiteral("&Help"));
    QAction* contents = item(help, QStringLiteral("mHHelp"), QStringLiteral("&Help"));
    contents->setShortcut(QKeySequence::HelpContents);
    connect(contents, &QAction::triggered, this, [this] { m_app.showHelp(this); });
    QAction* whatsThis = item(help, QStringLiteral("mHWhat"), QStringLiteral("&What's This"));
    whatsThis->setShortcut(QKeySequence::WhatsThis);
    connect(whatsThis, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
}

QAction* BirdWindow::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

qint64 BirdWindow::currentSiteRecord() const
{
    // With no site record shown the list asks for LINK = -1, which no bird has.
    if (m_app.AppState == kNoData || !m_app.SiteRs || m_app.SiteRs->Eof() || m_app.SiteRs->Bof())
        return -1;
    return m_app.SiteRs->Fields(QStringLiteral("RECNO")).toInteger();
}

// ---- record commands

void BirdWindow::recordCommand(int i)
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
        if (m_app.BirdRs && m_app.BirdRs->editMode() != engine::Recordset::EditMode::None) {
            try {
                m_app.BirdRs->CancelUpdate();
            } catch (const std::exception&) {
            }
        }
        showError(this, failureText(error));
        settleAfterFailure();
    }
}

void BirdWindow::addRecord()
{
    EditMode = QStringLiteral("ADD");
    SetBirdState(kAddEdit);
    m_buttons[2]->setText(kCancelCaption);
    clearFields();
    setFieldText(kNumberSlot, QStringLiteral("0"));
    ShowBirdAids();
}

void BirdWindow::editRecord()
{
    EditMode = QStringLiteral("EDIT");
    SetBirdState(kAddEdit);
    m_buttons[2]->setText(kCancelCaption);
    ShowBirdAids();
}

void BirdWindow::deleteRecord()
{
    const auto answer = showMessage(this, QStringLiteral("Delete Record?"), QStringLiteral("Delete"),
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    if (!m_app.BirdRs)
        return;
    m_app.BirdRs->Delete();
    m_indexPanel->ReloadIndex();
}

void BirdWindow::cancelRecord()
{
    m_buttons[2]->setText(kDeleteCaption);
    HideBirdAids();
    SetBirdState(kData);
    m_indexPanel->ReloadIndex();
}

void BirdWindow::updateRecord()
{
    // The number box itself is checked, before a pick-list combo's text is copied into it; a text
    // from the combo that is not a number is then not stored (WriteBirdFields checks again).
    if (!recordedit::readNumber(fieldText(kNumberSlot))) {
        showMessage(this, m_labels[kNumberSlot]->text() + QStringLiteral(" must be a number"),
                    QStringLiteral("Data Error"));
        return;
    }
    if (!m_app.BirdRs)
        throw std::runtime_error("The bird record cannot be stored because no data file is open.");
    engine::Recordset& rs = *m_app.BirdRs;
    const bool adding = EditMode == QLatin1String("ADD");
    const qint64 link = adding ? currentSiteRecord() : -1;
    if (adding && link < 0)
        throw std::runtime_error("The bird record cannot be stored because no site record is current.");

    QList<QWidget*> shownAids;
    for (QComboBox* combo : m_pickCombos) {
        if (combo && !combo->isHidden())
            shownAids << combo;
    }
    for (QPushButton* button : m_pickerButtons) {
        if (!button->isHidden())
            shownAids << button;
    }
    try {
        if (adding) {
            rs.AddNew();
            HideBirdAids();
            WriteBirdFields();
            rs.SetField(QStringLiteral("LINK"), engine::Value(link));
        } else {
            rs.Edit();
            HideBirdAids();
            WriteBirdFields();
        }
        rs.Update();
    } catch (const std::exception& error) {
        // Nothing was written: the record stays in the boxes, with its aids, so the user can try
        // again or cancel.
        if (rs.editMode() != engine::Recordset::EditMode::None) {
            try {
                rs.CancelUpdate();
            } catch (const std::exception&) {
            }
        }
        showError(this, failureText(error));
        for (QWidget* aid : shownAids) {
            aid->raise();
            aid->show();
        }
        return;
    }

    m_buttons[2]->setText(kDeleteCaption);
    if (adding) {
        m_indexPanel->ReloadIndex();
    } else {
        SetBirdState(kData);
        m_indexPanel->RedrawIndex();
    }
}

void BirdWindow::WriteBirdFields()
{
    engine::Recordset& rs = *m_app.BirdRs;
    // Names and the two free fields are written whether shown or not: hidden ones get empty texts.
    for (int n = 0; n < kNumberSlot; ++n)
        rs.SetField(QStringLiteral("f%1").arg(n), engine::Value(characters::first(fieldText(n), kFieldSize)));
    if (const auto number = recordedit::readNumber(fieldText(kNumberSlot)))
        rs.SetField(QStringLiteral("f4"), engine::Value(*number));
    if (settings::isTrue(m_app.GetVariable(kPrefix + QStringLiteral("5visible"))))
        rs.SetField(QStringLiteral("f5"), engine::Value(characters::first(fieldText(5), kNoteSize)));
}

QComboBox* BirdWindow::pickCombo(int i)
{
    if (!m_pickCombos[i]) {
        QComboBox* combo = recordedit::makePickCombo(centralWidget(), QStringLiteral("Combo1(%1)").arg(i));
        combo->resize(twips::toPixelsX(615), twips::toPixelsY(315));
        m_pickCombos[i] = combo;
    }
    return m_pickCombos[i];
}

void BirdWindow::ShowBirdAids()
{
    for (int n = 0; n < 2; ++n) {
        if (!settings::isTrue(m_app.GetVariable(kPrefix + QString::number(n) + QStringLiteral("visible"))))
            continue;
        // The button covers the right end of its box.
        QPushButton* button = m_pickerButtons[n];
        QWidget* box = m_boxes[n];
        button->move(box->x() + box->width() - button->width(), box->y());
        button->raise();
        button->show();
    }
    for (int n = 2; n <= kNumberSlot; ++n) {
        if (QComboBox* combo = m_pickCombos[n - 2]) {
            combo->clear();
            combo->clearEditText();
        }
        const QString key = kPrefix + QString::number(n);
        if (settings::isTrue(m_app.GetVariable(key + QStringLiteral("pick")))
            && settings::isTrue(m_app.GetVariable(key + QStringLiteral("visible")))) {
            recordedit::showComboOver(pickCombo(n - 2), m_boxes[n], fieldText(n),
                                      recordedit::readPickList(m_app, kPrefix + QStringLiteral("list") + QString::number(n)));
        }
    }
}

void BirdWindow::HideBirdAids()
{
    for (QPushButton* button : m_pickerButtons)
        button->hide();
    // An empty combo leaves the box's text as it was.
    for (int n = 2; n <= kNumberSlot; ++n) {
        QComboBox* combo = m_pickCombos[n - 2];
        if (!combo)
            continue;
        combo->hide();
        if (!combo->currentText().isEmpty())
            setFieldText(n, combo->currentText());
    }
}

void BirdWindow::settleAfterFailure()
{
    m_buttons[2]->setText(kDeleteCaption);
    for (QPushButton* button : m_pickerButtons)
        button->hide();
    for (QComboBox* combo : m_pickCombos) {
        if (combo)
            combo->hide();
    }
    // "DATA" first: it gives the site window back, which "NODATA" would leave disabled.
    SetBirdState(kData);
    try {
        m_indexPanel->ReloadIndex();
    } catch (const std::exception&) {
        // The failure is reported already; show nothing that cannot be read.
        m_indexPanel->clearRows();
        clearFields();
        SetBirdState(kNoData);
    }
}

// ---- state

void BirdWindow::SetBirdState(const QString& state)
{
    const bool noData = state == kNoData;
    const bool data = state == kData;
    const bool addEdit = state == kAddEdit;
    if (!noData && !data && !addEdit)
        return;

    if (data)
        m_siteWindow->setEnabled(true);
    else if (addEdit)
        m_siteWindow->setEnabled(false);
    m_indexPanel->setPanelEnabled(data);
    if (data)
        m_buttons[0]->setEnabled(true);
    else if (addEdit)
        m_buttons[0]->setEnabled(false);
    m_buttons[1]->setEnabled(data);
    m_buttons[2]->setEnabled(data || addEdit);
    m_buttons[3]->setEnabled(addEdit);
    for (const char* name : {"mFLists", "mFConfig", "mWindow"})
        action(QLatin1String(name))->setEnabled(!addEdit);
    action(QStringLiteral("mHelp"))->setEnabled(true);
}

// ---- layout

void BirdWindow::designLayout()
{
    const slotlayout::Settings defaults = slotlayout::fromDefaults();
    const QFont measure = m_siteWindow->centralWidget()->font();
    for (int n = 0; n < kSlots; ++n) {
        slotlayout::layoutSlot(defaults, kPrefix, n, m_labels[n], m_boxes[n], measure);
        m_labels[n]->setText(QStringLiteral("Label1"));
    }
    slotlayout::placeFrame(defaults, kPrefix, 10, m_indexPanel);
    slotlayout::placeFrame(defaults, kPrefix, 11, m_recordsFrame);
}

void BirdWindow::applySlot(int n)
{
    // Widths are measured in the site window's font, as for the site window's own boxes.
    slotlayout::layoutSlot(slotlayout::fromStore(m_app), kPrefix, n, m_labels[n], m_boxes[n],
                           m_siteWindow->centralWidget()->font());
}

void BirdWindow::buildFieldList()
{
    slotlayout::buildFieldList(m_app, m_indexPanel, kPrefix, kLastListed);
}

void BirdWindow::layOut()
{
    m_indexPanel->hide();
    m_recordsFrame->hide();
    for (int n = 0; n < kSlots; ++n)
        applySlot(n);
    buildFieldList();
    if (m_indexPanel->chooser()->count() == 0) {
        throw std::runtime_error("The bird window has no field to list in its index: fields 0 to 4 are all "
                                 "hidden in the settings of this data file.");
    }
    m_indexPanel->selectFirstEntry();
    const slotlayout::Settings stored = slotlayout::fromStore(m_app);
    slotlayout::placeFrame(stored, kPrefix, 10, m_indexPanel);
    slotlayout::placeFrame(stored, kPrefix, 11, m_recordsFrame);
    showFrames();
    placement::applyStored(m_app, this, kPrefix);
}

void BirdWindow::showFrames()
{
    m_indexPanel->show();
    m_recordsFrame->show();
}

// ---- field boxes

QString BirdWindow::fieldText(int n) const
{
    if (auto* note = qobject_cast<QPlainTextEdit*>(m_boxes[n]))
        return note->toPlainText();
    return static_cast<QLineEdit*>(m_boxes[n])->text();
}

void BirdWindow::setFieldText(int n, const QString& text)
{
    if (auto* note = qobject_cast<QPlainTextEdit*>(m_boxes[n]))
        note->setPlainText(text);
    else
        static_cast<QLineEdit*>(m_boxes[n])->setText(text);
}

void BirdWindow::clearFields()
{
    for (int n = 0; n < kSlots; ++n)
        setFieldText(n, QString());
}

// ---- window events

void BirdWindow::hideAtEnd()
{
    m_unloading = true;
    hide();
}

void BirdWindow::closeEvent(QCloseEvent* event)
{
    if (!m_unloading) {
        m_unloading = true;
        if (m_app.AppState != kClosed)
            placement::storePosition(m_app, this, kPrefix);
        m_siteWindow->close();
    }
    event->accept();
}

void BirdWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!m_unloading)
        placement::followSizeLock(m_app, this, kPrefix);
}
