// Adding, editing and deleting site records in the real site window: the record buttons are
// clicked, the boxes typed into, the boxes answered, and the data file read back with plain SQL.

#include "EditingTestKit.h"

#include "core/engine/Dates.h"

#include <QDate>

using namespace windowtest;
using namespace editingtest;

namespace {

// The site window on log.mdb, opened with the sites given (f1 of each; the date is f0).
class SiteEditing : public ::testing::Test {
protected:
    void open(const QStringList& sites = {})
    {
        // Each site gets the fixed date '01/02/03' in f0; the tests expect the sites to be
        // numbered RECNO 1, 2, … in the order given.
        for (const QString& site : sites)
            program.files.query("insert into SITLOG (f0, f1) values ('01/02/03', ?)", {site});
        // The file is opened only after the inserts, so the window loads these rows.
        program.openQuietly(program.files.path());
    }

    // In these tests button 0 is Add, 1 is Edit, 2 is Delete (Cancel while editing) and 3 is
    // Update.
    QPushButton* button(int i) { return program.site->button(i); }
    QComboBox* combo(int n) { return program.site->pickCombo(n); }
    QVariant field(const QString& sql) { return program.files.scalar(sql); }

    // Update, with the box it shows answered.
    std::shared_ptr<BoxSeen> updateAnswering()
    {
        // The answer must be armed before the click, because the box is modal; the caller then
        // reads what the box showed.
        auto seen = answerMessageBox(QMessageBox::Ok);
        click(button(3));
        return seen;
    }

    // Checks the button rule for each state: Add is off only in AddEdit, Edit only on in Data,
    // Delete/Cancel on in Data or AddEdit, Update only in AddEdit, and the chooser panel only in
    // Data; in NoData only Add is enabled.
    void expectState(ProgramState state, const char* deleteCaption)
    {
        EXPECT_EQ(program.app->AppState, state);
        EXPECT_EQ(button(2)->text(), deleteCaption);
        const bool addEdit = state == ProgramState::AddEdit;
        const bool data = state == ProgramState::Data;
        EXPECT_EQ(button(0)->isEnabled(), !addEdit);
        EXPECT_EQ(button(1)->isEnabled(), data);
        EXPECT_EQ(button(2)->isEnabled(), data || addEdit);
        EXPECT_EQ(button(3)->isEnabled(), addEdit);
        EXPECT_EQ(program.sitePanel()->panelEnabled(), data);
        // The bird window is checked only during AddEdit, because after a cancel into NoData it
        // stays disabled (see CancelOfAnAddInAnEmptyFileReturnsToNoData).
        if (addEdit) {
            EXPECT_FALSE(program.bird()->isEnabled());
        }
    }

    Program program;
};

} // namespace

TEST_F(SiteEditing, AddFillsTodayAndStoresNothingUntilUpdate)
{
    open();
    EXPECT_EQ(program.app->AppState, ProgramState::NoData);
    // Text left in a box before Add must be cleared by Add, as the loop below checks.
    program.site->setFieldText(3, "left over");
    click(button(0));
    expectState(ProgramState::AddEdit, "&Cancel");
    EXPECT_EQ(program.site->EditMode, "ADD");
    // Add fills the date slot with today's date in two-digit MM/dd/yy form.
    EXPECT_EQ(program.site->fieldText(0), QDate::currentDate().toString("MM/dd/yy"));
    for (int n = 1; n < SiteWindow::kSlots; ++n)
        EXPECT_EQ(program.site->fieldText(n), "") << n;
    EXPECT_EQ(program.files.count("SITLOG"), 0);
    // No slot has a pick list by default: no combo shows.
    for (int n = 0; n < 8; ++n)
        EXPECT_TRUE(combo(n)->isHidden()) << n;
}

TEST_F(SiteEditing, UpdateAfterAddCutsTextsAndLeavesHiddenSlotsNull)
{
    open({"Old pond"});
    setSetting(program, "f1-5visible", "0");
    setSetting(program, "f1-8visible", "0");
    click(button(0));
    type(program.site->fieldBox(1), QString(45, 'a'));
    type(program.site->fieldBox(2), QString(39, 'b') + QString::fromUtf8("\xF0\x9F\x90\xA6") + "cc"); // a bird emoji
    type(program.site->fieldBox(5), "typed into a hidden slot");
    type(program.site->fieldBox(7), QString(40, 'c'));
    type(program.site->fieldBox(8), QString(300, 'n'));
    {
        NoModalExpected guard;
        click(button(3));
    }
    expectState(ProgramState::Data, "&Delete");
    for (int n = 0; n < 8; ++n)
        EXPECT_TRUE(combo(n)->isHidden());

    // The record added here is RECNO 2, because "Old pond" was inserted first.
    const auto rows = program.files.query("select f0, f1, f2, f3, f5, f7, f8 from SITLOG where RECNO = 2");
    ASSERT_EQ(rows.size(), 1);
    const QVariantList& row = rows.at(0);
    EXPECT_EQ(row.at(0).toString(), QDate::currentDate().toString("MM/dd/yy"));
    EXPECT_EQ(row.at(1).toString(), QString(40, 'a'));
    // 39 'b' plus the emoji make 40 characters with the emoji counted as one, so the cut drops
    // "cc" and does not split the emoji's surrogate pair.
    EXPECT_EQ(row.at(2).toString(), QString(39, 'b') + QString::fromUtf8("\xF0\x9F\x90\xA6")); // the emoji kept whole
    EXPECT_FALSE(row.at(3).isNull()) << "an empty visible box stores an empty text";
    EXPECT_EQ(row.at(3).toString(), "");
    EXPECT_TRUE(row.at(4).isNull()) << "a hidden slot stays Null";
    EXPECT_EQ(row.at(5).toString(), QString(40, 'c'));
    EXPECT_TRUE(row.at(6).isNull()) << "a hidden note stays Null";

    // With the note shown, it is cut at 255 characters.
    setSetting(program, "f1-8visible", "-1");
    click(button(0));
    type(program.site->fieldBox(8), QString(300, 'n'));
    click(button(3));
    EXPECT_EQ(field("select length(f8) from SITLOG where RECNO = 3").toInt(), 255);
    // Old pond plus the two added records make 3 rows.
    EXPECT_EQ(program.files.count("SITLOG"), 3);
}

TEST_F(SiteEditing, UpdateReadsTheDateFormsAndStoresThemAsMonthDayYear)
{
    open();
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"2/3/97", "02/03/97"},
        {"02/03/1997", "02/03/97"},
        {"1997-02-03", "02/03/97"},
        {"Feb 3 1997", "02/03/97"},
        {" 12/31/29 ", "12/31/29"},
        {"1/1/30", "01/01/30"},
        {"February 29, 2000", "02/29/00"},
    };
    int records = 0;
    for (const auto& c : cases) {
        click(button(0));
        type(program.site->fieldBox(0), c.typed);
        // The typed text also goes into f1, so each record can be found again by the text typed
        // for it.
        type(program.site->fieldBox(1), c.typed);
        {
            NoModalExpected guard;
            click(button(3));
        }
        ++records;
        // Every form is stored as MM/dd/yy; surrounding spaces are trimmed, and years 29 and 30
        // are both kept as two digits.
        EXPECT_EQ(program.files.scalar("select f0 from SITLOG where f1 = ?", {QString::fromLatin1(c.typed)}).toString(),
                  c.stored)
            << c.typed;
        EXPECT_EQ(program.files.count("SITLOG"), records);
    }
}

TEST_F(SiteEditing, ADateThatDoesNotReadIsRefusedWithTheSlotsLabel)
{
    open({"Old pond"});
    const struct {
        const char* label; // Null: the default label
        const char* typed;
    } cases[] = {{nullptr, "hello"}, {nullptr, "2/30/97"}, {nullptr, ""}, {"Outing day", "13/1/97"}};
    for (const auto& c : cases) {
        if (c.label) {
            setSetting(program, "f1-0name", c.label);
            // applySlot rereads the slot's settings, so the new label reaches the error text
            // without reopening the file.
            program.site->applySlot(0);
        }
        click(button(1)); // Edit
        type(program.site->fieldBox(0), c.typed);
        type(program.site->fieldBox(1), "changed");
        const auto seen = updateAnswering();
        ASSERT_TRUE(seen->shown) << c.typed;
        EXPECT_EQ(seen->title, "Data Error");
        // The message starts with the slot's label, so a renamed slot 0 gives "Outing day must be
        // a date".
        EXPECT_EQ(seen->text, QString::fromLatin1(c.label ? c.label : "Date") + " must be a date");
        EXPECT_EQ(seen->icon, QMessageBox::NoIcon);
        EXPECT_EQ(seen->buttons, QMessageBox::Ok);
        expectState(ProgramState::AddEdit, "&Cancel");
        // A refused update keeps the window in AddEdit with the typed text, and the stored row
        // keeps its old f0 and f1.
        EXPECT_EQ(program.site->fieldText(0), c.typed) << "the box keeps what was typed";
        EXPECT_EQ(field("select f1 from SITLOG").toString(), "Old pond");
        EXPECT_EQ(field("select f0 from SITLOG").toString(), "01/02/03");
        click(button(2)); // Cancel
        expectState(ProgramState::Data, "&Delete");
    }
    EXPECT_EQ(program.files.count("SITLOG"), 1);
}

TEST_F(SiteEditing, EditChangesTheCurrentRecordAndKeepsHiddenSlots)
{
    open({"First", "Second"});
    // f4 gets a value before slot 4 is hidden, so the test can show that a hidden slot is not
    // overwritten by Edit.
    program.files.exec("update SITLOG set f4 = 'kept' where RECNO = 2");
    setSetting(program, "f1-4visible", "0");
    // The last record of the list is current.
    EXPECT_EQ(program.site->fieldText(1), "Second");
    click(button(1));
    expectState(ProgramState::AddEdit, "&Cancel");
    EXPECT_EQ(program.site->EditMode, "EDIT");
    EXPECT_EQ(program.site->fieldText(1), "Second") << "Edit keeps what the boxes show";
    type(program.site->fieldBox(1), "Renamed");
    // Text typed into a hidden slot is not stored; row.at(2) stays "kept".
    type(program.site->fieldBox(4), "not stored: hidden");
    type(program.site->fieldBox(0), "3/4/2001");
    {
        NoModalExpected guard;
        click(button(3));
    }
    expectState(ProgramState::Data, "&Delete");
    // After the update the box shows the date reformatted, 3/4/2001 becoming 03/04/01.
    EXPECT_EQ(program.site->fieldText(0), "03/04/01");
    const auto row = program.files.query("select f0, f1, f4 from SITLOG where RECNO = 2").at(0);
    EXPECT_EQ(row.at(0).toString(), "03/04/01");
    EXPECT_EQ(row.at(1).toString(), "Renamed");
    EXPECT_EQ(row.at(2).toString(), "kept");
    EXPECT_EQ(field("select f1 from SITLOG where RECNO = 1").toString(), "First");
    EXPECT_EQ(program.files.count("SITLOG"), 2);
    // The edited record keeps its place in the rows until the next reload.
    EXPECT_TRUE(rows(program.sitePanel()).contains("03/04/01"));
}

TEST_F(SiteEditing, CancelStoresNothing)
{
    open({"First"});
    click(button(0));
    type(program.site->fieldBox(1), "Never stored");
    // Cancelling an Add reloads the last record, so "First" is shown again.
    click(button(2));
    expectState(ProgramState::Data, "&Delete");
    EXPECT_EQ(program.site->fieldText(1), "First") << "the last record is current again";
    click(button(1));
    type(program.site->fieldBox(1), "Not this either");
    // Cancelling an Edit throws away the typed text as well; the table still holds the single
    // original row.
    click(button(2));
    expectState(ProgramState::Data, "&Delete");
    EXPECT_EQ(program.site->fieldText(1), "First");
    EXPECT_EQ(program.files.count("SITLOG"), 1);
    EXPECT_EQ(field("select f1 from SITLOG").toString(), "First");
    EXPECT_TRUE(program.bird()->isEnabled());
}

TEST_F(SiteEditing, CancelOfAnAddInAnEmptyFileReturnsToNoData)
{
    open();
    click(button(0));
    click(button(2));
    // With no records, Cancel returns to NoData instead of Data.
    expectState(ProgramState::NoData, "&Delete");
    EXPECT_EQ(program.files.count("SITLOG"), 0);
    // "NODATA" leaves the bird window as the add left it.
    EXPECT_FALSE(program.bird()->isEnabled());
}

TEST_F(SiteEditing, DeleteAsksAndRemovesTheSiteWithItsBirds)
{
    open({"First", "Second"});
    program.files.exec("insert into BIRDS (f0, LINK) values ('Robin', 1);"
                       "insert into BIRDS (f0, LINK) values ('Wren', 2);"
                       "insert into BIRDS (f0, LINK) values ('Coot', 2)");
    // The birds were inserted with plain SQL, so the bird panel must reload its index before the
    // delete can affect it.
    program.birdPanel()->ReloadIndex();

    // Cancel in the box deletes nothing.
    auto seen = answerMessageBox(QMessageBox::Cancel);
    click(button(2));
    expectDeleteQuestion(*seen);
    EXPECT_EQ(program.files.count("SITLOG"), 2);

    answerMessageBox(QMessageBox::Ok);
    click(button(2));
    expectState(ProgramState::Data, "&Delete");
    EXPECT_EQ(program.files.count("SITLOG"), 1);
    // Deleting site 2 also removes the birds whose LINK is 2, so only Robin of site 1 is left.
    EXPECT_EQ(field("select count(*) from BIRDS where LINK = 2").toInt(), 0) << "the site's birds go with it";
    EXPECT_EQ(field("select f0 from BIRDS").toString(), "Robin");
    EXPECT_EQ(program.site->fieldText(1), "First");
    EXPECT_EQ(program.bird()->fieldText(0), "Robin") << "the bird window lists the birds of the new current site";

    answerMessageBox(QMessageBox::Ok);
    click(button(2));
    // Deleting the last site leaves both tables empty and returns the window to NoData.
    expectState(ProgramState::NoData, "&Delete");
    EXPECT_EQ(program.files.count("SITLOG"), 0);
    EXPECT_EQ(program.files.count("BIRDS"), 0);
}

TEST_F(SiteEditing, PickListsAreOfferedWhileARecordIsAddedOrEdited)
{
    open({"First"});
    addPickList(program, "f1-", 2, {"Pond", "Marsh", ""});
    addPickList(program, "f1-", 5, {"Hidden"});
    setSetting(program, "f1-5visible", "0");
    program.files.exec("update SITLOG set f2 = 'Meadow', f3 = 'kept' where RECNO = 1");
    // This pick list is added after f3 was set, and the index is reloaded so the Edit sees every
    // list.
    addPickList(program, "f1-", 3, {"Dune"});
    program.sitePanel()->ReloadIndex();

    click(button(1)); // Edit
    QComboBox* two = combo(2);
    ASSERT_FALSE(two->isHidden());
    // The combo lies over the field box, with the same top-left corner and width.
    EXPECT_EQ(two->geometry().topLeft(), program.site->fieldBox(2)->geometry().topLeft());
    EXPECT_EQ(two->width(), program.site->fieldBox(2)->width());
    EXPECT_TRUE(two->isEditable());
    EXPECT_EQ(two->currentText(), "Meadow") << "the combo starts from the box's text";
    QStringList entries;
    for (int i = 0; i < two->count(); ++i)
        entries << two->itemText(i);
    EXPECT_EQ(entries, QStringList({"Pond", "Marsh", ""}));
    EXPECT_TRUE(combo(5)->isHidden()) << "a hidden slot shows no pick list";
    for (int n : {0, 1, 4, 6, 7})
        EXPECT_TRUE(combo(n)->isHidden()) << n;

    two->setCurrentIndex(1);   // Marsh
    // An empty combo text does not overwrite the box, so f3 keeps "kept".
    combo(3)->setEditText(""); // an empty combo leaves the box's text
    {
        NoModalExpected guard;
        click(button(3));
    }
    EXPECT_TRUE(two->isHidden());
    EXPECT_EQ(field("select f2 from SITLOG").toString(), "Marsh");
    EXPECT_EQ(field("select f3 from SITLOG").toString(), "kept");

    // Adding: the combos start empty, and a typed text is stored too.
    click(button(0));
    // On Add the combo starts empty but keeps the 3 pick-list entries.
    EXPECT_EQ(two->currentText(), "");
    EXPECT_EQ(two->count(), 3);
    two->setEditText("Reed bed");
    click(button(3));
    EXPECT_EQ(field("select f2 from SITLOG where RECNO = 2").toString(), "Reed bed");
}

TEST_F(SiteEditing, AComboIsBuiltWhenItsSlotFirstOffersAPickListAndServesEveryAddOrEditAfter)
{
    open({"First"});
    click(button(1)); // Edit, with no pick list on any slot
    // No slot has a pick list yet, so no combo has been created.
    EXPECT_TRUE(builtCombos(program.site.get()).isEmpty());
    click(button(2)); // Cancel

    addPickList(program, "f1-", 4, {"Windy", "Calm"});
    addPickList(program, "f1-", 6, {"Never shown"});
    setSetting(program, "f1-6visible", "0");
    click(button(0)); // Add
    // Combos are created only for visible slots with a pick list, named cb1(n) after the slot;
    // hidden slot 6 gets none.
    EXPECT_EQ(builtCombos(program.site.get()), QStringList({"cb1(4)"})) << "a hidden slot needs no combo";
    QComboBox* four = program.site->findChild<QComboBox*>("cb1(4)");
    ASSERT_TRUE(four);
    EXPECT_EQ(four, combo(4));
    EXPECT_TRUE(four->isVisible());
    EXPECT_TRUE(four->isEditable());
    EXPECT_EQ(four->geometry().topLeft(), program.site->fieldBox(4)->geometry().topLeft());
    EXPECT_EQ(four->font(), program.site->fieldBox(4)->font()) << "the combo takes the window's font";
    EXPECT_TRUE(four->whatsThis().startsWith("Pick list of this field")) << four->whatsThis().toStdString();
    EXPECT_EQ(four->count(), 2);
    EXPECT_EQ(four->itemText(1), "Calm");
    four->setCurrentIndex(1);
    {
        NoModalExpected guard;
        click(button(3));
    }
    EXPECT_TRUE(four->isHidden());
    EXPECT_EQ(field("select f4 from SITLOG where RECNO = 2").toString(), "Calm");

    // The next Edit shows the same combo, emptied and filled again from the box and the pick list.
    addPickList(program, "f1-", 4, {"Stormy"});
    click(button(1));
    EXPECT_EQ(builtCombos(program.site.get()), QStringList({"cb1(4)"}));
    EXPECT_TRUE(four->isVisible());
    // The refilled combo starts from the box's stored text, "Calm".
    EXPECT_EQ(four->currentText(), "Calm");
    EXPECT_EQ(four->count(), 3);
    four->setEditText("Gusty");
    click(button(3));
    EXPECT_EQ(field("select f4 from SITLOG where RECNO = 2").toString(), "Gusty");
}

TEST_F(SiteEditing, AFailedUpdateIsReportedAndWritesNothing)
{
    open({"First"});
    addPickList(program, "f1-", 2, {"Pond"});
    // Inserts into SITLOG are refused, so the Update fails after the combo text has been taken.
    refuse(program, "SITLOG", "insert");
    click(button(0));
    type(program.site->fieldBox(1), "Refused");
    combo(2)->setEditText("Pond");
    auto seen = updateAnswering();
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Error");
    EXPECT_TRUE(seen->text.contains("the file refuses this change")) << seen->text.toStdString();
    EXPECT_EQ(program.files.count("SITLOG"), 1);
    // The record stays in the window, to be stored again or cancelled.
    expectState(ProgramState::AddEdit, "&Cancel");
    EXPECT_EQ(program.site->fieldText(1), "Refused");
    EXPECT_FALSE(combo(2)->isHidden());
    // The failed write leaves the recordset out of edit mode, so a later Update starts a fresh
    // write.
    EXPECT_EQ(program.app->SiteRs->editMode(), engine::Recordset::EditMode::None) << "no write left pending";

    // Once inserts are allowed again, the same Update stores the record with both the typed text
    // and the combo text.
    allow(program, "SITLOG", "insert");
    {
        NoModalExpected guard;
        click(button(3));
    }
    expectState(ProgramState::Data, "&Delete");
    EXPECT_EQ(program.files.count("SITLOG"), 2);
    EXPECT_EQ(field("select f1 || '/' || f2 from SITLOG where RECNO = 2").toString(), "Refused/Pond");
}

TEST_F(SiteEditing, AFailedEditOrDeleteIsReportedAndChangesNothing)
{
    open({"First"});
    program.files.exec("insert into BIRDS (f0, LINK) values ('Robin', 1)");
    // A refused update of SITLOG makes Edit fail; Cancel then reloads the unchanged record.
    refuse(program, "SITLOG", "update");
    click(button(1));
    type(program.site->fieldBox(1), "Changed");
    auto seen = updateAnswering();
    EXPECT_EQ(seen->title, "Error");
    expectState(ProgramState::AddEdit, "&Cancel");
    click(button(2));
    expectState(ProgramState::Data, "&Delete");
    EXPECT_EQ(field("select f1 from SITLOG").toString(), "First");

    refuse(program, "SITLOG", "delete");
    // Two boxes are answered in order: the delete question first, then the failure report.
    const auto boxes = answerMessageBoxes({QMessageBox::Ok, QMessageBox::Ok}); // Delete Record?, then the failure
    click(button(2));
    seen = boxes.at(1);
    EXPECT_EQ(boxes.at(0)->text, "Delete Record?");
    EXPECT_EQ(seen->title, "Error");
    EXPECT_TRUE(seen->text.contains("the file refuses this change")) << seen->text.toStdString();
    expectState(ProgramState::Data, "&Delete");
    EXPECT_EQ(program.files.count("SITLOG"), 1);
    // The failed delete removes neither the site nor its bird.
    EXPECT_EQ(program.files.count("BIRDS"), 1);
    EXPECT_EQ(program.site->fieldText(1), "First");
}

TEST_F(SiteEditing, AHiddenDateSlotStillPassesTheCheckAndStaysNull)
{
    open();
    // applySlot applies the hidden setting at once; the empty hidden date box passes the check and
    // stores Null.
    setSetting(program, "f1-0visible", "0");
    program.site->applySlot(0);
    click(button(0));
    type(program.site->fieldBox(1), "No date shown");
    {
        NoModalExpected guard;
        click(button(3));
    }
    expectState(ProgramState::Data, "&Delete");
    const auto row = program.files.query("select f0, f1 from SITLOG").at(0);
    EXPECT_TRUE(row.at(0).isNull());
    EXPECT_EQ(row.at(1).toString(), "No date shown");
}

TEST_F(SiteEditing, ADatePickedFromAPickListIsCheckedBeforeItIsStored)
{
    // The date slot's combo holds what would be stored, so its text is what the check reads: a
    // pick-list entry that is no date must not reach the date field.
    open();
    addPickList(program, "f1-", 0, {"hello", "2/3/97"});
    click(button(0));
    QComboBox* dates = combo(0);
    ASSERT_FALSE(dates->isHidden());
    // Index 0 is "hello", so the date check must refuse the combo's text.
    dates->setCurrentIndex(0);
    auto seen = updateAnswering();
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->text, "Date must be a date");
    expectState(ProgramState::AddEdit, "&Cancel");
    EXPECT_EQ(program.files.count("SITLOG"), 0);

    // Index 1 is "2/3/97", which is read as a date and stored as 02/03/97.
    dates->setCurrentIndex(1);
    {
        NoModalExpected guard;
        click(button(3));
    }
    EXPECT_EQ(field("select f0 from SITLOG").toString(), "02/03/97");
}
