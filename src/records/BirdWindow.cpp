#include "BirdWindow.h"

#include "QuickEntryLine.h"
#include "RecordEdit.h"
#include "SiteWindow.h"
#include "config/ConfigCommands.h"
#include "core/data/Characters.h"
#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Twips.h"
#include "gui/WhatsThis.h"
#include "reference/ReferenceList.h"
#include "widgets/IndexPanel.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include <stdexcept>

namespace {

// Design sizes in twips. The window is designed at its stored default size, which holds the
// default layout (the Records frame ends 3390 twips down) and keeps the default place, computed
// from this size, on the screen.
constexpr int kWindowWidth = 6420;
constexpr int kWindowHeight = 4185;
constexpr int kBoxWidth = 2340;

// Sizes of the bird record's text fields in characters: f0 to f3, and the note f5.
constexpr int kFieldSize = 40;
constexpr int kNoteSize = 255;
constexpr int kNumberSlot = 4;

} // namespace

RecordWindow::Params BirdWindow::windowParams(App& app, BirdWindow* window, SiteWindow* siteWindow)
{
    RecordWindow::Params params;
    params.objectName = QStringLiteral("Form4");
    params.title = QStringLiteral("Birds");
    params.keys = &settings::SlotKeys::bird();
    params.windowName = QStringLiteral("bird window");
    params.boxWidth = kBoxWidth;
    params.fieldSizes = {kFieldSize, kFieldSize, kFieldSize, kFieldSize, 0, kNoteSize};
    params.recordset = &app.BirdRs;

    IndexPanel::Params& index = params.index;
    index.database = [&app] { return app.DataDb.get(); };
    index.recordset = &app.BirdRs;
    index.fullList = [window](const QString&) {
        return IndexPanel::Statement{QStringLiteral("select * from BIRDS where LINK = ?"),
                                     {engine::Value(window->currentSiteRecord())}};
    };
    index.search = [](const QString& field, const QString& text) {
        // Birds of every site record match, not only those of the current one.
        return IndexPanel::Statement{QStringLiteral("select * from BIRDS where [%1] like ?").arg(field),
                                     {engine::Value(QLatin1Char('*') + text + QLatin1Char('*'))}};
    };
    index.searchDelayMs = 1500;
    index.canReload = [&app] { return app.AppState != ProgramState::Closed; };
    index.setState = [window](bool hasRecords) {
        window->SetBirdState(hasRecords ? ProgramState::Data : ProgramState::NoData);
    };
    index.currentChanged = [window] { window->showOutingOfCurrentBird(); };
    params.buildExtras = [window](QWidget* area) { window->buildExtras(area); };
    // Widths are measured in the site window's font, as for the site window's own boxes.
    params.measureFont = [siteWindow] { return siteWindow->centralWidget()->font(); };
    return params;
}

BirdWindow::BirdWindow(App& app, SiteWindow* siteWindow)
    : RecordWindow(app, windowParams(app, this, siteWindow), nullptr)
    , m_siteWindow(siteWindow)
{
    buildWindow();
    buildMenus();
    whatsthis::apply(this);

    resize(twips::toPixelsX(kWindowWidth), twips::toPixelsY(kWindowHeight));
}

BirdWindow::~BirdWindow() = default;

void BirdWindow::buildExtras(QWidget* area)
{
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

    m_quickEntry = new QuickEntryLine(m_app, *this, area);
    auto* quick = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    quick->setObjectName(QStringLiteral("keyQuick"));
    connect(quick, &QShortcut::activated, m_quickEntry, &QuickEntryLine::focusLine);
}

void BirdWindow::buildMenus()
{
    QMenu* file = topMenu(QStringLiteral("mFile"), QStringLiteral("&File"));
    connect(menuItem(file, QStringLiteral("mFLists"), QStringLiteral("Pick &Lists")), &QAction::triggered, this,
            [this] { config::showPickLists(m_app, config::Side::Bird, this); });
    connect(menuItem(file, QStringLiteral("mFConfig"), QStringLiteral("Con&figure")), &QAction::triggered, this,
            [this] { config::showConfigure(m_app, *this, config::Side::Bird, this); });

    addWindowItem(m_siteWindow);
    addHelpMenu(QStringLiteral("mHWhat"));
}

qint64 BirdWindow::currentSiteRecord() const
{
    // With no site record shown the list asks for LINK = -1, which no bird has.
    if (m_app.AppState == ProgramState::NoData || !m_app.SiteRs || m_app.SiteRs->Eof() || m_app.SiteRs->Bof())
        return -1;
    return m_app.SiteRs->Fields(QStringLiteral("RECNO")).toInteger();
}

void BirdWindow::showOutingOfCurrentBird()
{
    engine::Recordset* rs = m_app.BirdRs.get();
    if (!rs || rs->RecordCount() == 0 || rs->Eof() || rs->Bof())
        return;
    const qint64 link = rs->Fields(QStringLiteral("LINK")).toInteger();
    if (link != currentSiteRecord())
        m_siteWindow->showOuting(link);
}

// ---- quick entry

void BirdWindow::offerQuickEntry()
{
    if (recordPending())
        return;
    show();
    raise();
    activateWindow();
    m_quickEntry->offer();
}

std::optional<qint64> BirdWindow::addBird(const QString& english, const QString& latin, double number)
{
    const qint64 link = currentSiteRecord();
    if (!m_app.BirdRs || link < 0)
        throw std::runtime_error("The bird record cannot be stored because no site record is current.");
    // The boxes hold the new record as Add and typing would leave them.
    clearFields();
    presetNewRecord();
    setFieldText(0, english);
    setFieldText(1, latin);
    setFieldText(kNumberSlot, QString::number(number, 'g', 15));
    const bool stored = storeRecord(true, [&] {
        WriteBirdFields();
        m_app.BirdRs->SetField(QStringLiteral("LINK"), engine::Value(link));
    });
    if (!stored) {
        indexPanel()->ReloadIndex();
        return std::nullopt;
    }
    const qint64 key = m_app.BirdRs->LastModified().key;
    indexPanel()->ReloadIndexAt(key);
    return key;
}

void BirdWindow::showBird(qint64 key)
{
    if (indexPanel()->showRecord(key))
        return;
    indexPanel()->ReloadIndex();
    if (!indexPanel()->showRecord(key))
        throw std::runtime_error("The bird record is no longer in the data file: another program deleted it.");
}

bool BirdWindow::setBirdCount(qint64 key, double number)
{
    showBird(key);
    setFieldText(kNumberSlot, QString::number(number, 'g', 15));
    const bool stored = storeRecord(false, [this] { WriteBirdFields(); });
    if (stored)
        indexPanel()->RedrawIndex();
    else
        indexPanel()->ReloadIndex();
    return stored;
}

bool BirdWindow::removeBird(qint64 key)
{
    showBird(key);
    m_app.BirdRs->Delete();
    indexPanel()->ReloadIndex();
    return true;
}

// ---- record commands

void BirdWindow::presetNewRecord()
{
    setFieldText(kNumberSlot, QStringLiteral("0"));
}

void BirdWindow::cancelRecord()
{
    button(2)->setText(kDeleteCaption);
    HideBirdAids();
    SetBirdState(ProgramState::Data);
    indexPanel()->ReloadIndex();
}

void BirdWindow::updateRecord()
{
    // The number box itself is checked, before a pick-list combo's text is copied into it; a text
    // from the combo that is not a number is then not stored (WriteBirdFields checks again).
    if (!recordedit::readNumber(fieldText(kNumberSlot))) {
        showMessage(this, label(kNumberSlot)->text() + QStringLiteral(" must be a number"),
                    QStringLiteral("Data Error"));
        return;
    }
    if (!m_app.BirdRs)
        throw std::runtime_error("The bird record cannot be stored because no data file is open.");
    const bool adding = EditMode == QLatin1String("ADD");
    const qint64 link = adding ? currentSiteRecord() : -1;
    if (adding && link < 0)
        throw std::runtime_error("The bird record cannot be stored because no site record is current.");

    const bool stored = storeRecord(adding, [&] {
        WriteBirdFields();
        if (adding)
            m_app.BirdRs->SetField(QStringLiteral("LINK"), engine::Value(link));
    });
    if (!stored)
        return;

    button(2)->setText(kDeleteCaption);
    if (adding) {
        indexPanel()->ReloadIndexAt(m_app.BirdRs->LastModified().key);
    } else {
        SetBirdState(ProgramState::Data);
        indexPanel()->RedrawIndex();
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
    if (keys().isVisible(m_app.settingsReader(), 5))
        rs.SetField(QStringLiteral("f5"), engine::Value(characters::first(fieldText(5), kNoteSize)));
}

QList<QWidget*> BirdWindow::shownAids() const
{
    QList<QWidget*> shown;
    for (QComboBox* combo : m_pickCombos) {
        if (combo && !combo->isHidden())
            shown << combo;
    }
    for (QPushButton* button : m_pickerButtons) {
        if (!button->isHidden())
            shown << button;
    }
    return shown;
}

QList<QWidget*> BirdWindow::aidsOf(int n) const
{
    QList<QWidget*> aids;
    if (n >= 2 && n <= kNumberSlot && m_pickCombos[n - 2] && !m_pickCombos[n - 2]->isHidden())
        aids << m_pickCombos[n - 2];
    if (n < 2 && m_pickerButtons[n] && !m_pickerButtons[n]->isHidden())
        aids << m_pickerButtons[n];
    return aids;
}

QComboBox* BirdWindow::pickCombo(int i)
{
    if (!m_pickCombos[i]) {
        QComboBox* combo = recordedit::makePickCombo(centralWidget(), QStringLiteral("Combo1(%1)").arg(i));
        recordedit::limitLength(combo, fieldSize(i + 2));
        combo->resize(twips::toPixelsX(615), twips::toPixelsY(315));
        m_pickCombos[i] = combo;
    }
    return m_pickCombos[i];
}

void BirdWindow::ShowBirdAids()
{
    const settings::Reader read = m_app.settingsReader();
    for (int n = 0; n < 2; ++n) {
        if (!keys().isVisible(read, n))
            continue;
        // The button covers the right end of its box.
        QPushButton* button = m_pickerButtons[n];
        QWidget* box = fieldBox(n);
        button->move(box->x() + box->width() - button->width(), box->y());
        button->raise();
        button->show();
    }
    for (int n = 2; n <= kNumberSlot; ++n) {
        if (QComboBox* combo = m_pickCombos[n - 2]) {
            combo->clear();
            combo->clearEditText();
        }
        if (keys().offersPickList(read, n)) {
            recordedit::showComboOver(pickCombo(n - 2), fieldBox(n), fieldText(n),
                                      recordedit::readPickList(m_app, keys().list(n)));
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
    button(2)->setText(kDeleteCaption);
    for (QPushButton* button : m_pickerButtons)
        button->hide();
    for (QComboBox* combo : m_pickCombos) {
        if (combo)
            combo->hide();
    }
    // "DATA" first: it gives the site window back, which "NODATA" would leave disabled.
    SetBirdState(ProgramState::Data);
    try {
        indexPanel()->ReloadIndex();
    } catch (const std::exception&) {
        // The failure is reported already; show nothing that cannot be read.
        indexPanel()->clearRows();
        clearFields();
        SetBirdState(ProgramState::NoData);
    }
}

// ---- state

void BirdWindow::SetBirdState(ProgramState state)
{
    if (state == ProgramState::Closed)
        return;
    const bool hasData = state == ProgramState::Data;
    const bool addEdit = state == ProgramState::AddEdit;

    if (hasData)
        m_siteWindow->setEnabled(true);
    else if (addEdit)
        m_siteWindow->setEnabled(false);
    indexPanel()->setPanelEnabled(hasData);
    setBoxesEditable(addEdit);
    if (hasData)
        button(0)->setEnabled(true);
    else if (addEdit)
        button(0)->setEnabled(false);
    button(1)->setEnabled(hasData);
    button(2)->setEnabled(hasData || addEdit);
    button(3)->setEnabled(addEdit);
    for (const char* name : {"mFLists", "mFConfig", "mWindow"})
        action(QLatin1String(name))->setEnabled(!addEdit);
    action(QStringLiteral("mHelp"))->setEnabled(true);
}

// ---- window events

void BirdWindow::closeEvent(QCloseEvent* event)
{
    // Closing the bird window ends the program: a record being added or edited is settled first.
    if (!unloading() && !m_siteWindow->settlePendingRecords()) {
        event->ignore();
        return;
    }
    if (beginUnload())
        m_siteWindow->close();
    event->accept();
}
