/*
 * Edits the pick lists held as rows of the settings table, where each row has a key (VAR), a text
 * (VAL) and a record number (RECNO). The caller fills the slot box with addSlot and then calls
 * selectFirstSlot. chooseSlot reads the chosen slot's list into the list widget, with each row's
 * RECNO kept as item data. chooseEntry copies the current item's text and RECNO into the text box
 * and m_chosen. Add appends a row under the slot's key. Edit and Delete find their row by RECNO
 * through IRECNO, then put the table back on IVAR. After every change the list is read again.
 */
#include "PickListEditor.h"

#include "core/data/Characters.h"
#include "core/engine/EngineError.h"
#include "core/engine/PendingEdit.h"
#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/Twips.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <exception>

namespace config {

namespace {

const QString kVarIndex = QStringLiteral("IVAR");
const QString kRecnoIndex = QStringLiteral("IRECNO");

// Puts the settings table back on IVAR when it leaves scope: GetVariable and PutVariable find their
// keys only through that index.
class BackOnVarIndex {
public:
    explicit BackOnVarIndex(engine::Recordset& store) : m_store(store) {}
    // The destructor swallows any exception, as a destructor that throws during stack unwinding
    // ends the program.
    ~BackOnVarIndex()
    {
        try {
            m_store.SetIndex(kVarIndex);
        } catch (const std::exception&) {
            // Switching between the table's own indexes does not fail while the file is open.
        }
    }
    BackOnVarIndex(const BackOnVarIndex&) = delete;
    BackOnVarIndex& operator=(const BackOnVarIndex&) = delete;

private:
    engine::Recordset& m_store;
};

} // namespace

PickListEditor::PickListEditor(App& app, Side side, QWidget* parent)
    : QDialog(parent, placement::fixedDialogFlags())
    , m_app(app)
    , m_side(side)
{
    setObjectName(side == Side::Site ? QStringLiteral("Form3") : QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Lists"));
    placement::fixSize(this, 3030, 4545);

    m_slots = new QComboBox(this);
    m_slots->setObjectName(QStringLiteral("Combo1"));
    m_slots->setEditable(false);
    m_slots->setGeometry(twips::toPixels(120, 120, 2775, 315));

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setGeometry(twips::toPixels(120, 555, 2775, 315));
    // The dialog watches the text box's focus changes in eventFilter.
    m_text->installEventFilter(this);

    m_entries = new QListWidget(this);
    m_entries->setObjectName(QStringLiteral("List1"));
    m_entries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_entries->setGeometry(twips::toPixels(120, 990, 2775, 2880));

    auto button = [this](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Every button starts disabled. Typing enables Add, and chooseSlot enables Edit and Delete
        // once the list has entries.
        b->setEnabled(false);
        // Without auto-default, pressing Enter in the text box clicks none of the buttons.
        b->setAutoDefault(false);
        b->setGeometry(twips::toPixels(left, 3990, 855, 375));
        return b;
    };
    m_add = button("Command1", QStringLiteral("&Add"), 120);
    m_edit = button("Command2", QStringLiteral("&Edit"), 1080);
    m_delete = button("Command3", QStringLiteral("&Delete"), 2040);

    // activated fires only on a choice the user makes, not on setCurrentIndex, which is why
    // selectFirstSlot calls chooseSlot itself.
    connect(m_slots, &QComboBox::activated, this, &PickListEditor::chooseSlot);
    connect(m_entries, &QListWidget::itemClicked, this, &PickListEditor::chooseEntry);
    // Moving through the list with the keyboard changes the current row too. Clearing the list
    // reports row −1, which is ignored here.
    connect(m_entries, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            chooseEntry();
    });
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString& text) { m_add->setEnabled(!text.isEmpty()); });
    connect(m_add, &QPushButton::clicked, this, &PickListEditor::addClicked);
    connect(m_edit, &QPushButton::clicked, this, &PickListEditor::editClicked);
    connect(m_delete, &QPushButton::clicked, this, &PickListEditor::deleteClicked);
    // Ctrl+Enter stores the typed text in the chosen entry, as Edit does (Esc closes the editor).
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The loop covers both the main Return key and the keypad Enter key.
        auto* update = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        update->setObjectName(QStringLiteral("keyUpdate"));
        connect(update, &QShortcut::activated, this, [this] {
            if (m_edit->isEnabled())
                m_edit->click();
        });
    }

    placement::centreOnScreen(this);
}

void PickListEditor::addSlot(const QString& label, int n)
{
    // The slot number is kept as the item's data, and currentKey reads it back.
    m_slots->addItem(label, n);
}

void PickListEditor::selectFirstSlot()
{
    m_slots->setCurrentIndex(0);
    chooseSlot();
}

void PickListEditor::showEvent(QShowEvent* event)
{
    placement::centreOnScreen(this);
    QDialog::showEvent(event);
}

bool PickListEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The text box selects its whole text when it gets the focus, so typing replaces it. Deferred,
    // as a click that gives the focus would clear the selection again.
    if (watched == m_text && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_text, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

QString PickListEditor::currentKey() const
{
    if (m_slots->currentIndex() < 0)
        return QString();
    // The list key is derived from the chosen slot's number, not from its label.
    return slotKeys(m_side).list(m_slots->currentData().toInt());
}

void PickListEditor::chooseSlot()
{
    {
        // Filling the list must not run the entry choice for every line.
        const QSignalBlocker blocker(m_entries);
        m_entries->clear();
    }
    m_text->clear();
    // −1 means that no entry is chosen, and editClicked and deleteClicked then do nothing.
    m_chosen = -1;
    m_edit->setEnabled(false);
    m_delete->setEnabled(false);

    const QString key = currentKey();
    if (key.isEmpty())
        return;
    QList<PickEntry> entries;
    try {
        // readPickList throws when no data file is open; the error is shown and the list stays
        // empty.
        entries = readPickList(m_app, key);
    } catch (const std::exception& error) {
        showError(this, failureText(error));
        return;
    }
    if (entries.isEmpty())
        return;
    {
        const QSignalBlocker blocker(m_entries);
        for (const PickEntry& entry : entries) {
            auto* item = new QListWidgetItem(entry.text, m_entries);
            item->setData(Qt::UserRole, entry.recno);
        }
    }
    m_edit->setEnabled(true);
    m_delete->setEnabled(true);
    // Row 0 becomes current, and chooseEntry then fills the text box and m_chosen from it.
    m_entries->setCurrentRow(0);
    chooseEntry();
}

void PickListEditor::chooseEntry()
{
    QListWidgetItem* item = m_entries->currentItem();
    if (!item)
        return;
    m_text->setText(item->text());
    m_chosen = item->data(Qt::UserRole).toLongLong();
}

void PickListEditor::addClicked()
{
    const QString key = currentKey();
    if (key.isEmpty() || m_text->text().isEmpty())
        return;
    engine::Recordset& store = *m_app.VarsRs;
    try {
        engine::PendingEdit pending(store);
        store.AddNew();
        store.SetField(QStringLiteral("VAR"), key);
        // The stored text is cut to the 40 characters that a settings value can hold.
        store.SetField(QStringLiteral("VAL"), characters::first(m_text->text(), kValueCharacters));
        store.Update();
    } catch (const std::exception& error) {
        showError(this, failureText(error));
        return;
    }
    // Reading the list again shows the new row in the place the index gives it.
    chooseSlot();
    m_text->setFocus();
}

bool PickListEditor::changeChosenRow(bool remove)
{
    engine::Recordset& store = *m_app.VarsRs;
    // Because back is declared before the try, the table returns to IVAR on every exit, including
    // the no-match return and a thrown error.
    BackOnVarIndex back(store);
    try {
        engine::PendingEdit pending(store);
        // The row is found by record number, as two entries can have the same text.
        store.SetIndex(kRecnoIndex);
        store.Seek(QStringLiteral("="), engine::Value(m_chosen));
        if (store.NoMatch()) {
            showError(this, QStringLiteral("The chosen entry is no longer in the list; it was deleted meanwhile."));
            // A missing row counts as handled, since the caller reads the list again in any case.
            return true;
        }
        if (remove) {
            store.Delete();
        } else {
            store.Edit();
            store.SetField(QStringLiteral("VAL"), characters::first(m_text->text(), kValueCharacters));
            store.Update();
        }
    } catch (const std::exception& error) {
        showError(this, failureText(error));
        // false tells editClicked not to move the focus back to the text box.
        return false;
    }
    return true;
}

void PickListEditor::editClicked()
{
    if (m_chosen < 0)
        return;
    const bool changed = changeChosenRow(false);
    // The list is read again whatever the outcome, so that it matches the table.
    chooseSlot();
    if (changed)
        m_text->setFocus();
}

void PickListEditor::deleteClicked()
{
    if (m_chosen < 0)
        return;
    // The outcome is ignored here, because the focus goes to the list either way.
    changeChosenRow(true);
    chooseSlot();
    m_entries->setFocus();
}

} // namespace config
