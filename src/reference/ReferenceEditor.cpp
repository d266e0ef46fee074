/*
 * Builds the reference-list editor and runs its Add/Edit/Delete/Update cycle over the species
 * recordset that the index panel browses. The panel is given the address of m_speciesRs and calls
 * back into this window to fill or clear the two name boxes and to report whether the list has
 * entries. Add and Edit put the recordset into an edit mode, disable the panel and leave only
 * Update enabled. Update writes the boxes back, re-enables browsing and reloads or redraws the
 * panel. An add or edit not yet stored is cancelled on close, reject and destruction. Recordset
 * errors from the buttons are caught in command and shown.
 */
#include "ReferenceEditor.h"

#include "ReferenceList.h"

#include "core/engine/Database.h"
#include "core/engine/PendingEdit.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/Twips.h"
#include "widgets/IndexPanel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace reference {

namespace {

// The window's size and places, in twips.
constexpr int kWidth = 5280;
// Derived places: boxes start at 120 + 840 + 60 = 1020 twips and are 5280 − 1020 − 120 = 4140
// wide. The buttons are 5280 − 3300 − 120 = 1860 wide, with tops at 1200, 1740, 2280 and 2820.
constexpr int kHeight = 3660;
constexpr int kMargin = 120;
constexpr int kLabelWidth = 840;
constexpr int kBoxLeft = kMargin + kLabelWidth + 60;
constexpr int kBoxWidth = kWidth - kBoxLeft - kMargin;
constexpr int kBoxHeight = 285;
constexpr int kFrameTop = 960;
constexpr int kButtonLeft = 3300;
constexpr int kButtonWidth = kWidth - kButtonLeft - kMargin;
constexpr int kButtonHeight = 375;
constexpr int kButtonTop = kFrameTop + 240;
constexpr int kButtonPitch = 540;

// These column names of the BIRDS table serve both as recordset fields and as the chooser's
// entries.
const QString kEnglish = QStringLiteral("ENGLISH");
const QString kLatin = QStringLiteral("LATIN");

} // namespace

ReferenceEditor::ReferenceEditor(App& app, QWidget* parent) : QDialog(parent, placement::fixedDialogFlags()), m_app(app)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Avilog"));
    placement::fixSize(this, kWidth, kHeight);

    buildNameBoxes();
    buildIndexPanel();
    buildButtons();
    setFocusOrder();

    placement::centreOnScreen(this);
    // m_hasEntries is still false here, so only Add is enabled until the panel's setState reports
    // entries.
    SetButtonState(QStringLiteral("1110"));
    try {
        // An error reading the first entry is shown, and the window still opens.
        m_panel->selectFirstEntry();
    } catch (const std::exception& error) {
        showError(this, failureText(error));
    }
}

void ReferenceEditor::buildNameBoxes()
{
    auto* label1 = new QLabel(QStringLiteral("English"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(twips::toPixels(kMargin, kMargin, kLabelWidth, kBoxHeight));
    m_english = new QLineEdit(this);
    m_english->setObjectName(QStringLiteral("Text1"));
    m_english->setGeometry(twips::toPixels(kBoxLeft, kMargin, kBoxWidth, kBoxHeight));
    label1->setBuddy(m_english);

    auto* label2 = new QLabel(QStringLiteral("Latin"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(twips::toPixels(kMargin, kMargin + 420, kLabelWidth, kBoxHeight));
    m_latin = new QLineEdit(this);
    m_latin->setObjectName(QStringLiteral("Text2"));
    m_latin->setGeometry(twips::toPixels(kBoxLeft, kMargin + 420, kBoxWidth, kBoxHeight));
    label2->setBuddy(m_latin);
}

void ReferenceEditor::buildIndexPanel()
{
    IndexPanel::Params params;
    // RefDb is read at each call instead of being stored once.
    params.database = [this] { return m_app.RefDb.get(); };
    // The panel fills this pointer, so the recordset the buttons act on is the one the panel
    // browses.
    params.recordset = &m_speciesRs;
    params.fullList = [](const QString&) { return wholeList(); };
    // Passing false leaves the editor's matches without an ORDER BY clause.
    params.search = [](const QString& field, const QString& text) { return filter(field, text, false); };
    // A filter runs 1500 ms after a key press in the search box.
    params.searchDelayMs = 1500;
    params.searchTrigger = IndexPanel::SearchTrigger::KeyPress;
    params.rowKind = IndexPanel::RowKind::TextBox;
    params.focusScrollBarOnClick = false;
    // An empty list leaves nothing for Edit and Delete to act on.
    params.setState = [this](bool hasEntries) {
        m_hasEntries = hasEntries;
        // Reapplies the browsing code so that Edit and Delete follow the new entry count.
        SetButtonState(QStringLiteral("1110"));
    };
    params.showCurrent = [this](engine::Recordset& current) {
        m_english->setText(current.Fields(kEnglish).toText());
        m_latin->setText(current.Fields(kLatin).toText());
    };
    params.clearCurrent = [this] {
        m_english->clear();
        m_latin->clear();
    };
    m_panel = new IndexPanel(std::move(params), this);
    m_panel->move(twips::toPixelsX(kMargin), twips::toPixelsY(kFrameTop));
    // The chooser offers the two columns only: its text names the column the rows show.
    m_panel->addChooserEntry(kEnglish, 0, kEnglish);
    m_panel->addChooserEntry(kLatin, 1, kLatin);
}

void ReferenceEditor::buildButtons()
{
    const std::array<QString, 4> captions{QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete"),
                                          QStringLiteral("&Update")};
    // autoDefault is off on every button, so focusing one does not make Enter press it.
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        button->setAutoDefault(false);
        button->setGeometry(twips::toPixels(kButtonLeft, kButtonTop + kButtonPitch * i, kButtonWidth, kButtonHeight));
        // The captured index routes each button through command, where errors are caught.
        connect(button, &QPushButton::clicked, this, [this, i] { command(i); });
        m_buttons[i] = button;
    }
}

void ReferenceEditor::setFocusOrder()
{
    // The frame first and its chooser next, so the chooser has the focus when the window opens.
    setTabOrder(m_panel->chooser(), m_panel->searchBox());
    setTabOrder(m_panel->searchBox(), m_english);
    setTabOrder(m_english, m_latin);
    setTabOrder(m_latin, m_buttons[0]);
    for (int i = 0; i < 3; ++i)
        setTabOrder(m_buttons[i], m_buttons[i + 1]);
    // The chooser takes the focus when the window opens.
    m_panel->chooser()->setFocus(Qt::OtherFocusReason);
}

ReferenceEditor::~ReferenceEditor()
{
    // An add or edit left open is cancelled before the recordset goes away.
    discardPending();
}

void ReferenceEditor::SetButtonState(const QString& code)
{
    for (int i = 0; i < 4; ++i) {
        // Button i follows character i of the code, so "0001" enables only Update. A code shorter
        // than four characters leaves the remaining buttons disabled.
        bool enabled = code.mid(i, 1) == QLatin1String("1");
        // Edit and Delete need an entry; an empty list offers only Add.
        if ((i == 1 || i == 2) && !m_hasEntries)
            enabled = false;
        m_buttons[i]->setEnabled(enabled);
    }
}

void ReferenceEditor::command(int index)
{
    try {
        switch (index) {
        case 0:
            add();
            break;
        case 1:
            edit();
            break;
        case 2:
            remove();
            break;
        case 3:
            update();
            break;
        // Any other index is ignored.
        default:
            break;
        }
    } catch (const std::exception& error) {
        showError(this, failureText(error));
    }
}

void ReferenceEditor::add()
{
    // Without a recordset there is nothing to add to.
    if (!m_speciesRs)
        return;
    m_english->clear();
    m_latin->clear();
    // AddNew comes before startEditing, so Update finds the recordset in an edit mode.
    m_speciesRs->AddNew();
    startEditing(QStringLiteral("ADD"));
    m_english->setFocus(Qt::OtherFocusReason);
}

void ReferenceEditor::edit()
{
    if (!hasCurrentEntry())
        return;
    // Edit is only called when hasCurrentEntry confirms a current row.
    m_speciesRs->Edit();
    startEditing(QStringLiteral("EDIT"));
    m_english->setFocus(Qt::OtherFocusReason);
}

void ReferenceEditor::startEditing(const QString& mode)
{
    m_editMode = mode;
    // A filter still waiting would replace the list under the entry being edited.
    m_panel->searchTimer()->stop();
    // With the panel disabled, the current row cannot change while it is being edited.
    m_panel->setEnabled(false);
    SetButtonState(QStringLiteral("0001"));
}

void ReferenceEditor::remove()
{
    if (!hasCurrentEntry())
        return;
    // Cancel is the default answer, so Enter does not delete.
    const auto answer = showMessage(this, QStringLiteral("Delete Record?"), QStringLiteral("Delete"),
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    // After the delete, the index is rebuilt from the recordset.
    m_speciesRs->Delete();
    m_panel->ReloadIndex();
}

void ReferenceEditor::update()
{
    // Does nothing unless an AddNew or Edit is pending, for example when Update is pressed again.
    if (!m_speciesRs || m_speciesRs->editMode() == engine::Recordset::EditMode::None)
        return;
    // A blank box is shown as "EMPTY", which matches what storedName stores. storedName also cuts
    // a longer name to kNameLength (36) characters.
    if (m_english->text().isEmpty())
        m_english->setText(QStringLiteral("EMPTY"));
    if (m_latin->text().isEmpty())
        m_latin->setText(QStringLiteral("EMPTY"));
    m_speciesRs->SetField(kEnglish, storedName(m_english->text()));
    m_speciesRs->SetField(kLatin, storedName(m_latin->text()));
    m_speciesRs->Update();
    m_panel->setEnabled(true);
    SetButtonState(QStringLiteral("1110"));
    // The mode is copied before it is cleared. A new entry needs the index reloaded to find its
    // place, while an edited one only needs a redraw.
    const QString mode = m_editMode;
    m_editMode.clear();
    if (mode == QLatin1String("ADD"))
        m_panel->ReloadIndex();
    else
        m_panel->RedrawIndex();
}

void ReferenceEditor::discardPending()
{
    // PendingEdit is handed the recordset pointer, even when it is null, and cancels any open
    // edit.
    engine::PendingEdit(m_speciesRs.get()).cancel();
}

bool ReferenceEditor::hasCurrentEntry() const
{
    // A current row needs entries and a recordset positioned on neither BOF nor EOF.
    return m_hasEntries && m_speciesRs && !m_speciesRs->Bof() && !m_speciesRs->Eof();
}

void ReferenceEditor::closeEvent(QCloseEvent* event)
{
    // Closing never stores a pending edit.
    discardPending();
    QDialog::closeEvent(event);
}

void ReferenceEditor::reject()
{
    // Esc goes through reject, so it also cancels a pending edit.
    discardPending();
    QDialog::reject();
}

} // namespace reference
