// The reference list editor Form5 on a small reference file: the list, the chooser, the filter,
// Add, Edit, Delete and Update, an empty list and a list too long for a 16-bit scroll range.

#include "ReferenceTestKit.h"

#include <QPushButton>

using namespace referencetest;
using reference::ReferenceEditor;

namespace {

// Builds the last six names in stored order, English for column 0 and Latin for any other value.
// species() must hold at least six entries, because the unsigned index size() - 6 would wrap below
// zero.
QStringList lastSix(int column)
{
    QStringList names;
    for (std::size_t i = species().size() - 6; i < species().size(); ++i)
        names << (column == 0 ? species()[i].first : species()[i].second);
    return names;
}

// Gives one character per button 0 to 3, '1' when enabled. Add is button 0, Edit 1, Delete 2 and
// Update 3, so "1110" means every button but Update is on, and "0001" means only Update is on.
QString buttonState(ReferenceEditor& editor)
{
    QString code;
    for (int i = 0; i < 4; ++i)
        code += editor.button(i)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return code;
}

// The named box must exist, because the result of findChild is used without a check.
QString text(ReferenceEditor& editor, const char* name)
{
    return editor.findChild<QLineEdit*>(QLatin1String(name))->text();
}

void setText(ReferenceEditor& editor, const char* name, const QString& value)
{
    editor.findChild<QLineEdit*>(QLatin1String(name))->setText(value);
}

} // namespace

// With the eight-entry file, scroll value v puts entry v (1-based) in the bottom row and entry v -
// 5 + r in row r. At v = 8 the rows hold entries 3 to 8, and the current entry, 8, sits in row 5.
TEST(ReferenceEditor, OpensOnTheLastSixEntriesWithTheBottomRowCurrent)
{
    ReferenceFixture fixture;
    ReferenceEditor editor(fixture.app());
    editor.show();
    IndexPanel* panel = editor.indexPanel();

    EXPECT_EQ(editor.objectName(), "Form5");
    EXPECT_EQ(editor.windowTitle(), "Avilog");
    EXPECT_EQ(rows(panel), lastSix(0));
    for (int r = 0; r < IndexPanel::kRows; ++r)
        EXPECT_EQ(panel->rowInverted(r), r == 5) << r;
    EXPECT_EQ(text(editor, "Text1"), "Peregrine Falcon");
    EXPECT_EQ(text(editor, "Text2"), "Falco peregrinus");
    // The maximum equals the entry count, 8, and the value starts at the end of the list.
    EXPECT_EQ(panel->scrollBar()->maximum(), 8);
    EXPECT_EQ(panel->scrollBar()->value(), 8);
    EXPECT_EQ(buttonState(editor), "1110");
    EXPECT_EQ(panel->chooser()->currentText(), "ENGLISH");
    // Keyboard focus starts on the chooser. The Down key in the other tests relies on this.
    EXPECT_EQ(editor.focusWidget(), panel->chooser());

    // Scrolling never moves the current entry: the highlight leaves the view and comes back.
    panel->scrollBar()->setValue(1);
    // At value 1 only entry 1 is in view, in row 5. The current entry, 8, is out of view, so no
    // row is inverted.
    EXPECT_EQ(rows(panel), (QStringList{"", "", "", "", "", "Robin"}));
    for (int r = 0; r < IndexPanel::kRows; ++r)
        EXPECT_FALSE(panel->rowInverted(r));
    EXPECT_EQ(text(editor, "Text1"), "Peregrine Falcon");
    panel->scrollBar()->setValue(0);
    EXPECT_EQ(rows(panel), QStringList(6, QString()));
    // At value 0 every row is empty, and a click on an empty row changes neither the current entry
    // nor the boxes.
    clickRow(panel, 5); // an empty row
    EXPECT_EQ(text(editor, "Text1"), "Peregrine Falcon");
}

TEST(ReferenceEditor, TheChooserOffersOnlyEnglishAndLatin)
{
    ReferenceFixture fixture;
    ReferenceEditor editor(fixture.app());
    editor.show();
    IndexPanel* panel = editor.indexPanel();
    QComboBox* chooser = panel->chooser();

    ASSERT_EQ(chooser->count(), 2);
    EXPECT_EQ(chooser->itemText(0), "ENGLISH");
    EXPECT_EQ(chooser->itemText(1), "LATIN");
    EXPECT_FALSE(chooser->isEditable());

    // The down arrow in the chooser picks LATIN: the rows show Latin names in the same stored order.
    QTest::keyClick(chooser, Qt::Key_Down);
    EXPECT_EQ(chooser->currentText(), "LATIN");
    // Only the column changes: the rows keep the same entries 3 to 8, still ordered as stored
    // rather than sorted by the Latin names.
    EXPECT_EQ(rows(panel), lastSix(1));
    EXPECT_TRUE(panel->rowInverted(5));
    // Switching the column keeps the current entry and its boxes.
    EXPECT_EQ(text(editor, "Text1"), "Peregrine Falcon");

    // A click on a row makes its entry current, and fills both names.
    clickRow(panel, 0);
    EXPECT_TRUE(panel->rowInverted(0));
    EXPECT_FALSE(panel->rowInverted(5));
    // At value 8, row 0 holds entry 3, which is Cooper's Hawk.
    EXPECT_EQ(text(editor, "Text1"), "Cooper's Hawk");
    EXPECT_EQ(text(editor, "Text2"), "Accipiter cooperii");
}

TEST(ReferenceEditor, FilterFindsMatchesOrShowsTheWholeListAgain)
{
    struct Case {
        int column; // 0 ENGLISH, 1 LATIN
        QString filterText;
        QStringList rows; // empty: no match
    };
    // Matches fill the view from row 5 upward, with empty rows above them. "hawk" shows that the
    // match ignores case and finds text inside a word, as in Goshawk and Sparrowhawk.
    const Case cases[] = {
        {0, "Cooper's", {"", "", "", "", "", "Cooper's Hawk"}},
        {0, "hawk", {"", "", "Cooper's Hawk", "Sharp-shinned Hawk", "Northern Goshawk", "Eurasian Sparrowhawk"}},
        {1, "peregrin", {"", "", "", "", "", "Falco peregrinus"}},
        {1, "Robin", {}}, // an English name, not in the Latin column
        {0, "Dodo", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterText.toStdString());
        // Each case starts from a fresh file and window, so no filter or column choice carries
        // over from an earlier case.
        ReferenceFixture fixture;
        ReferenceEditor editor(fixture.app());
        editor.show();
        IndexPanel* panel = editor.indexPanel();
        if (c.column == 1)
            QTest::keyClick(panel->chooser(), Qt::Key_Down);

        std::shared_ptr<BoxSeen> box;
        // The answer must be set up before typing, because the modal box opens while typeFilter
        // runs.
        if (c.rows.isEmpty())
            box = answerMessageBox();
        typeFilter(panel, c.filterText);
        if (c.rows.isEmpty()) {
            EXPECT_EQ(box->title, "Index Error");
            EXPECT_EQ(box->text, "No Records Found");
            EXPECT_EQ(box->icon, QMessageBox::NoIcon);
            // When nothing matches, the whole list stays as it was in the chosen column.
            EXPECT_EQ(rows(panel), lastSix(c.column));
            EXPECT_EQ(panel->searchBox()->text(), c.filterText); // the filter box keeps its text
            EXPECT_EQ(panel->scrollBar()->maximum(), 8);
        } else {
            EXPECT_EQ(rows(panel), c.rows);
            EXPECT_TRUE(panel->rowInverted(5));
            // The maximum equals the number of matches. For "hawk", four non-empty rows give a
            // maximum of 4.
            EXPECT_EQ(panel->scrollBar()->maximum(), c.rows.size() - c.rows.count(QString()));
        }
        // Filtering only reads. The file keeps its eight entries in every case.
        EXPECT_EQ(fixture.count(), 8);
    }
}

TEST(ReferenceEditor, AddWithEmptyBoxesStoresEmptyAndShowsTheEndOfTheList)
{
    ReferenceFixture fixture;
    ReferenceEditor editor(fixture.app());
    editor.show();
    IndexPanel* panel = editor.indexPanel();

    editor.button(0)->click();
    EXPECT_EQ(editor.editMode(), "ADD");
    // While adding, only Update is on and the list panel is disabled, so neither a row nor the
    // filter can change the current entry.
    EXPECT_EQ(buttonState(editor), "0001");
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_EQ(text(editor, "Text1"), "");
    EXPECT_EQ(text(editor, "Text2"), "");

    // Update with both boxes empty stores "EMPTY" in each column.
    editor.button(3)->click();
    EXPECT_EQ(fixture.count(), 9);
    EXPECT_EQ(fixture.lastEntry(), (std::pair<QString, QString>{"EMPTY", "EMPTY"}));
    EXPECT_EQ(buttonState(editor), "1110");
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(panel->rowCaption(5), "EMPTY");
    EXPECT_TRUE(panel->rowInverted(5));
    // The new entry is the ninth and last. The view moves to the end, value 9, with the entry
    // current in row 5.
    EXPECT_EQ(panel->scrollBar()->maximum(), 9);
    EXPECT_EQ(text(editor, "Text1"), "EMPTY");
}

TEST(ReferenceEditor, NamesAreStoredAsTheirFirst36Characters)
{
    const QString english = QStringLiteral("An English name of exactly forty chars");
    const QString latin = QStringLiteral("Latinus nomen quod quadraginta litteras");
    // The English text plus "xy" is 40 characters, so Update must drop the last four to keep 36.
    ASSERT_EQ(english.size() + 2, 40);
    struct Case {
        int button;
        QString english;
        QString latin;
    };
    const Case cases[] = {
        {0, english + "xy", latin + "x"},
        {1, english + "xy", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ReferenceFixture fixture;
        ReferenceEditor editor(fixture.app());
        editor.show();
        IndexPanel* panel = editor.indexPanel();
        // Edit acts on an entry scrolled a little up, so Update must keep the view in place.
        if (c.button == 1) {
            // At value 8, row 2 is entry 5, Northern Goshawk. At value 7 that entry moves down to
            // row 3, because 7 - 5 + 3 = 5. Row 3 is the row checked below.
            clickRow(panel, 2);
            panel->scrollBar()->setValue(7);
        }
        editor.button(c.button)->click();
        setText(editor, "Text1", c.english);
        setText(editor, "Text2", c.latin);
        editor.button(3)->click();

        // An empty Latin box is stored as "EMPTY", as in Add.
        const QString latinStored = c.latin.isEmpty() ? QStringLiteral("EMPTY") : c.latin.left(36);
        // The names are pasted into the SQL literal unescaped, which works only because these test
        // names contain no apostrophe.
        EXPECT_EQ(
            fixture.count(QStringLiteral("where ENGLISH = '%1' and LATIN = '%2'").arg(c.english.left(36), latinStored)),
            1);
        if (c.button == 0) {
            EXPECT_EQ(fixture.count(), 9);
            EXPECT_EQ(panel->rowCaption(5), c.english.left(36));
        } else {
            // Edit replaces the entry in place: the count stays 8 and the old name is gone.
            EXPECT_EQ(fixture.count(), 8);
            EXPECT_EQ(fixture.count("where ENGLISH = 'Northern Goshawk'"), 0);
            EXPECT_EQ(panel->scrollBar()->value(), 7);
            EXPECT_EQ(panel->rowCaption(3), c.english.left(36));
            EXPECT_TRUE(panel->rowInverted(3));
        }
    }
}

TEST(ReferenceEditor, DeleteAsksFirstAndActsOnTheCurrentEntryEvenOutOfView)
{
    ReferenceFixture fixture;
    ReferenceEditor editor(fixture.app());
    editor.show();
    IndexPanel* panel = editor.indexPanel();
    // At value 8, row 0 is Cooper's Hawk. Value 1 then leaves only entry 1 in view, so the entry
    // being deleted is not visible.
    clickRow(panel, 0); // Cooper's Hawk
    panel->scrollBar()->setValue(1);

    // Cancel is answered first. The count checked afterward shows that Delete waits for Ok before
    // removing anything.
    auto box = answerMessageBox(QMessageBox::Cancel);
    editor.button(2)->click();
    EXPECT_EQ(box->title, "Delete");
    EXPECT_EQ(box->text, "Delete Record?");
    EXPECT_EQ(box->icon, QMessageBox::Critical);
    EXPECT_EQ(box->buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box->defaultButton, QMessageBox::Cancel);
    EXPECT_EQ(fixture.count(), 8);

    answerMessageBox(QMessageBox::Ok);
    editor.button(2)->click();
    EXPECT_EQ(fixture.count(), 7);
    // The doubled quote is how SQL writes an apostrophe inside a literal.
    EXPECT_EQ(fixture.count("where ENGLISH = 'Cooper''s Hawk'"), 0);
    // After deleting, the whole list of 7 is shown again from its end, so value 7 puts the last
    // entry, Peregrine Falcon, in row 5.
    EXPECT_EQ(panel->scrollBar()->value(), 7); // the whole list again, from its end
    EXPECT_EQ(panel->rowCaption(5), "Peregrine Falcon");
}

TEST(ReferenceEditor, AnEmptyListOffersOnlyAdd)
{
    ReferenceFixture fixture;
    ReferenceEditor editor(fixture.app());
    editor.show();
    IndexPanel* panel = editor.indexPanel();

    // Each pass deletes the current entry after Ok. Delete must stay enabled until the last of the
    // eight is gone.
    for (int n = 8; n > 0; --n) {
        answerMessageBox(QMessageBox::Ok);
        ASSERT_TRUE(editor.button(2)->isEnabled());
        editor.button(2)->click();
    }
    EXPECT_EQ(fixture.count(), 0);
    EXPECT_EQ(buttonState(editor), "1000");
    EXPECT_EQ(rows(panel), QStringList(6, QString()));
    EXPECT_EQ(panel->scrollBar()->maximum(), 0);
    EXPECT_EQ(text(editor, "Text1"), "");
    EXPECT_EQ(text(editor, "Text2"), "");

    // Nothing acts on an entry that is not there.
    clickRow(panel, 5);
    // Edit, Delete and Update are called as commands without their disabled buttons. They must
    // neither enter a mode nor store anything.
    editor.command(1);
    editor.command(2);
    editor.command(3);
    EXPECT_EQ(editor.editMode(), "");
    EXPECT_EQ(fixture.count(), 0);

    // A filter on the empty list finds nothing and leaves it as it was.
    answerMessageBox();
    // The filter on an empty list still answers with the no-match box, and only Add stays on.
    typeFilter(panel, "Robin");
    EXPECT_EQ(buttonState(editor), "1000");

    // Only the English box is filled. The stored entry becomes current in row 5, and Edit and
    // Delete come back on.
    editor.button(0)->click();
    setText(editor, "Text1", "Dodo");
    editor.button(3)->click();
    EXPECT_EQ(fixture.count(), 1);
    EXPECT_EQ(buttonState(editor), "1110");
    EXPECT_EQ(panel->rowCaption(5), "Dodo");
    EXPECT_TRUE(panel->rowInverted(5));
}

TEST(ReferenceEditor, ClosingWhileAddingStoresNothing)
{
    ReferenceFixture fixture;
    {
        ReferenceEditor editor(fixture.app());
        editor.show();
        editor.button(0)->click();
        setText(editor, "Text1", "Dodo");
        // The window is closed in Add mode and destroyed at the end of the block, before the count
        // is read.
        editor.close();
    }
    EXPECT_EQ(fixture.count(), 8);
    EXPECT_EQ(fixture.count("where ENGLISH = 'Dodo'"), 0);
}

TEST(ReferenceEditor, ListsLongerThan32767EntriesScrollToTheirEnd)
{
    ReferenceFixture fixture(40000);
    ReferenceEditor editor(fixture.app());
    editor.show();
    IndexPanel* panel = editor.indexPanel();

    // The 40000 extra entries follow the eight reference ones, so the maximum is 40008, past the
    // 32767 that a 16-bit range could hold.
    EXPECT_EQ(panel->scrollBar()->maximum(), 40008);
    EXPECT_EQ(panel->rowCaption(5), "Species 40000");
    EXPECT_TRUE(panel->rowInverted(5));
    panel->scrollBar()->setValue(32770);
    // Value 32770 puts entry 32770 in row 5. Since 8 entries come first, that entry is Species
    // 32762.
    EXPECT_EQ(panel->rowCaption(5), "Species 32762");

    typeFilter(panel, "Species 3999");
    // The filter matches Species 3999 and Species 39990 to 39999, which makes 11. The last of them
    // in stored order, 39999, takes row 5.
    EXPECT_EQ(panel->scrollBar()->maximum(), 11);
    EXPECT_EQ(panel->rowCaption(5), "Species 39999");
}
