// The pick lists: the menu command that opens the editor Form3 or Form7 or says that nothing is
// configured, and the editor's Add, Edit and Delete on the rows of the settings table.

#include "ConfigTestKit.h"

#include "config/PickListEditor.h"
#include "gui/Twips.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace configtest;
using config::PickListEditor;
using config::Side;

namespace {

// Fixture for the pick-list tests. The members app, data, store and answerMessageBox used below
// come from ConfigTest. The helpers read and write the VARS table directly, so a test can check
// what was really stored, apart from what the editor shows.
class PickListsTest : public ConfigTest {
protected:
    // Opens the pick lists of `side` and lets `act` work on the editor, which it closes afterwards.
    void openLists(Side side, std::function<void(PickListEditor*)> act)
    {
        // The handler is registered before showPickLists runs, so it is in place when the editor
        // opens. Moving act into the lambda keeps it alive for as long as the handler.
        whenModal<PickListEditor>([act = std::move(act)](PickListEditor* editor) {
            act(editor);
            editor->close();
        });
        config::showPickLists(app, side, nullptr);
    }

    // The entries of a list as stored, in the order of addition.
    QStringList storedList(const QString& key) const
    {
        // Rows come back ordered by RECNO, and only the VAL column is kept. A key with no rows
        // gives an empty list.
        QStringList values;
        for (const QVariantList& row :
             data.file.query(QStringLiteral("select VAL from VARS where VAR = ? order by RECNO"), {key}))
            values << row[0].toString();
        return values;
    }
    void addRow(const QString& key, const QString& value) const
    {
        // Seeds list rows without going through the editor, with keys such as "f1-list2". RECNO is
        // left for the table to assign, which gives the order that storedList reads back.
        data.file.query(QStringLiteral("insert into VARS (VAR, VAL) values (?, ?)"), {key, value});
    }

    // Collects the texts the entry list shows, top to bottom, for comparison with storedList.
    static QStringList lines(PickListEditor* editor)
    {
        QStringList texts;
        for (int i = 0; i < editor->entryList()->count(); ++i)
            texts << editor->entryList()->item(i)->text();
        return texts;
    }
    // Renders each combo entry as label=slot number, the number being the item data. A slot named
    // "Weather" with number 2 gives "Weather=2". A slot with no stored name shows its key, as in
    // "f4-2=2".
    static QStringList slots(PickListEditor* editor)
    {
        QStringList texts;
        for (int i = 0; i < editor->slotBox()->count(); ++i)
            texts << QStringLiteral("%1=%2")
                         .arg(editor->slotBox()->itemText(i))
                         .arg(editor->slotBox()->itemData(i).toInt());
        return texts;
    }
    // Selecting all first makes the typed text replace the box's content. Typing "Sun" over "Rain"
    // leaves "Sun", not "RainSun".
    static void type(PickListEditor* editor, const QString& text)
    {
        editor->textBox()->selectAll();
        QTest::keyClicks(editor->textBox(), text);
    }
    // Clicks the centre of the row's rectangle on the viewport, so the editor sees a real user
    // selection. Edit and Delete then work on that row.
    static void clickLine(PickListEditor* editor, int row)
    {
        QListWidget* list = editor->entryList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
};

} // namespace

// f1-3 and f4-2 are both flagged but hidden, so neither side has a slot to offer. The loop runs
// the same check for each side, and each side gets its own message box answerer.
TEST_F(PickListsTest, WithNoSlotVisibleAndFlaggedTheMenuSaysSoAndOpensNothing)
{
    // A flagged slot that is hidden does not count, nor does a visible one without the flag.
    store("f1-3pick", "-1");
    store("f1-3visible", "0");
    store("f4-2pick", "-1");
    store("f4-2visible", "0");
    for (Side side : {Side::Site, Side::Bird}) {
        auto box = answerMessageBox();
        config::showPickLists(app, side, nullptr);
        EXPECT_TRUE(box->shown);
        EXPECT_EQ(box->title, "Error");
        EXPECT_EQ(box->text, "Nothing configured for pick lists");
        EXPECT_EQ(box->icon, QMessageBox::NoIcon);
        EXPECT_EQ(box->buttons, QMessageBox::Ok);
    }
}

// Slots 2 and 5 are flagged and visible. Slot 7 is flagged but hidden, so it is left out. The
// combo lists slots by number, 2 before 5, even though the list5 row was added first. The f4-list2
// row belongs to the other side and must not appear in the Site editor.
TEST_F(PickListsTest, TheEditorOffersTheVisibleFlaggedSlotsByLabelAndListsTheFirst)
{
    store("f1-2pick", "-1");
    store("f1-2name", "Weather");
    store("f1-5pick", "-1");
    store("f1-5name", "Place");
    store("f1-7pick", "-1");
    store("f1-7visible", "0");
    addRow("f1-list5", "Marsh");
    addRow("f1-list2", "Rain");
    addRow("f1-list2", "Sun");
    addRow("f4-list2", "Male");
    openLists(Side::Site, [](PickListEditor* editor) {
        EXPECT_EQ(editor->objectName(), "Form3");
        EXPECT_EQ(editor->windowTitle(), "Lists");
        // The expected size is given in twips and converted per axis, 3030 across and 4545 down.
        EXPECT_EQ(editor->size(), QSize(twips::toPixelsX(3030), twips::toPixelsY(4545)));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        EXPECT_EQ(editor->minimumSize(), editor->maximumSize());
        EXPECT_EQ(slots(editor), (QStringList{"Weather=2", "Place=5"}));
        EXPECT_EQ(lines(editor), (QStringList{"Rain", "Sun"}));
        EXPECT_EQ(editor->entryList()->currentRow(), 0);
        EXPECT_EQ(editor->textBox()->text(), "Rain");
        EXPECT_TRUE(editor->editButton()->isEnabled());
        EXPECT_TRUE(editor->deleteButton()->isEnabled());
        EXPECT_TRUE(editor->addButton()->isEnabled());
        EXPECT_EQ(editor->addButton()->text(), "&Add");
        EXPECT_EQ(editor->editButton()->text(), "&Edit");
        EXPECT_EQ(editor->deleteButton()->text(), "&Delete");

        // Another slot shows its own list.
        editor->slotBox()->setCurrentIndex(1);
        // In Qt, setCurrentIndex alone does not emit activated, which only follows user
        // interaction. The signal is emitted by hand so the editor reloads the list for slot 5.
        Q_EMIT editor->slotBox()->activated(1);
        EXPECT_EQ(lines(editor), QStringList{"Marsh"});
        EXPECT_EQ(editor->textBox()->text(), "Marsh");
    });
    // f4-2pick is set only after the Site editor has closed. With no f4-2name stored, the combo
    // falls back to the key as its label.
    store("f4-2pick", "-1");
    openLists(Side::Bird, [](PickListEditor* editor) {
        EXPECT_EQ(editor->objectName(), "Form7");
        EXPECT_EQ(slots(editor), QStringList{"f4-2=2"});
        EXPECT_EQ(lines(editor), QStringList{"Male"});
    });
}

// No rows exist for f4-list3, so all three buttons start disabled. Typing is what enables Add. The
// new entry goes to the f4-list3 key, which follows from the slot number 3.
TEST_F(PickListsTest, AnEmptyListOffersAddOnlyOnceTextIsTyped)
{
    store("f4-3pick", "-1");
    openLists(Side::Bird, [this](PickListEditor* editor) {
        EXPECT_EQ(editor->entryList()->count(), 0);
        EXPECT_EQ(editor->textBox()->text(), "");
        EXPECT_FALSE(editor->addButton()->isEnabled());
        EXPECT_FALSE(editor->editButton()->isEnabled());
        EXPECT_FALSE(editor->deleteButton()->isEnabled());
        type(editor, QStringLiteral("Juvenile"));
        EXPECT_TRUE(editor->addButton()->isEnabled());
        editor->addButton()->click();
        EXPECT_EQ(storedList("f4-list3"), QStringList{"Juvenile"});
        EXPECT_EQ(lines(editor), QStringList{"Juvenile"});
        EXPECT_TRUE(editor->editButton()->isEnabled());
        // After Add has written, the settings recordset must be back on its IVAR index.
        EXPECT_EQ(app.VarsRs->Index(), "IVAR");
        // Emptied, the text box offers no Add.
        editor->textBox()->clear();
        EXPECT_FALSE(editor->addButton()->isEnabled());
    });
}

// Duplicates are allowed: "Pond" is added twice. Entries longer than 40 characters are cut to 40,
// both when added and when edited. Each Add reloads the list and chooses row 0.
TEST_F(PickListsTest, AddEditAndDeleteChangeTheRowsAndLeaveTheStoreOnItsIndex)
{
    store("f1-4pick", "-1");
    const QString long45 = QStringLiteral("A very long place name that goes on and on...");
    // Guards the truncation checks: with 45 characters, left(40) really differs from the full
    // text.
    ASSERT_EQ(long45.size(), 45);
    openLists(Side::Site, [&](PickListEditor* editor) {
        // Because the first row is chosen after every Add, the text box shows "Pond" even right
        // after "Heath" or the long text was added. Focus goes back to the text box for the next
        // entry.
        for (const QString& text : {QStringLiteral("Pond"), QStringLiteral("Heath"), QStringLiteral("Pond"), long45}) {
            type(editor, text);
            editor->addButton()->click();
            // The list is read again and its first entry chosen.
            EXPECT_EQ(editor->entryList()->currentRow(), 0);
            EXPECT_EQ(editor->textBox()->text(), "Pond");
            EXPECT_EQ(editor->focusWidget(), editor->textBox());
        }
        EXPECT_EQ(storedList("f1-list4"), (QStringList{"Pond", "Heath", "Pond", long45.left(40)}));
        EXPECT_EQ(lines(editor), (QStringList{"Pond", "Heath", "Pond", long45.left(40)}));

        // Edit changes the entry last chosen, cut to 40 characters.
        clickLine(editor, 1);
        EXPECT_EQ(editor->textBox()->text(), "Heath");
        type(editor, long45 + QStringLiteral("!"));
        editor->editButton()->click();
        EXPECT_EQ(app.VarsRs->Index(), "IVAR");
        EXPECT_EQ(storedList("f1-list4"), (QStringList{"Pond", long45.left(40), "Pond", long45.left(40)}));

        // Edit with an empty text stores an empty entry.
        clickLine(editor, 2);
        editor->textBox()->clear();
        editor->editButton()->click();
        EXPECT_EQ(storedList("f1-list4"), (QStringList{"Pond", long45.left(40), "", long45.left(40)}));

        // Delete removes the entry last chosen, whatever the text box holds.
        clickLine(editor, 1);
        type(editor, QStringLiteral("Pond"));
        editor->deleteButton()->click();
        EXPECT_EQ(app.VarsRs->Index(), "IVAR");
        EXPECT_EQ(editor->focusWidget(), editor->entryList());
        EXPECT_EQ(storedList("f1-list4"), (QStringList{"Pond", "", long45.left(40)}));
        EXPECT_EQ(lines(editor), (QStringList{"Pond", "", long45.left(40)}));

        // Three clicks empty the three remaining rows, which needs Delete to have a chosen row
        // after each removal.
        for (int i = 0; i < 3; ++i)
            editor->deleteButton()->click();
        EXPECT_EQ(storedList("f1-list4"), QStringList{});
        EXPECT_EQ(editor->entryList()->count(), 0);
        EXPECT_FALSE(editor->editButton()->isEnabled());
        EXPECT_FALSE(editor->deleteButton()->isEnabled());
    });
    // The settings store still finds its keys, and no other row changed.
    EXPECT_EQ(app.GetVariable(QStringLiteral("f1-4pick")).toText(), "-1");
    EXPECT_EQ(data.file.count("VARS"), 120);
}

// The name is stored after the list row is added, yet the entries still show, because list rows
// are keyed by the slot number, not by the name. Setting the pick flag to "0" then makes the menu
// report that nothing is configured.
TEST_F(PickListsTest, ARenamedSlotKeepsItsEntriesAndAFlagSwitchedOffHidesThem)
{
    store("f1-6pick", "-1");
    addRow("f1-list6", "Cloudy");
    store("f1-6name", "Sky");
    openLists(Side::Site, [](PickListEditor* editor) {
        EXPECT_EQ(slots(editor), QStringList{"Sky=6"});
        EXPECT_EQ(lines(editor), QStringList{"Cloudy"});
    });
    store("f1-6pick", "0");
    auto box = answerMessageBox();
    config::showPickLists(app, Side::Site, nullptr);
    EXPECT_EQ(box->text, "Nothing configured for pick lists");
    // Switching the flag off hides the list but leaves its stored rows as they were.
    EXPECT_EQ(storedList("f1-list6"), QStringList{"Cloudy"});
}
