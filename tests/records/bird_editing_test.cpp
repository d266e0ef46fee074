// Adding, editing and deleting bird records in the real bird window: the record buttons are
// clicked, the boxes typed into, the boxes answered, and the data file read back with plain SQL.

#include "EditingTestKit.h"

#include <QSignalSpy>
#include <QTest>

using namespace windowtest;
using namespace editingtest;

namespace {

// log.mdb with two site records (RECNO 1 "North", 2 "South"); South, the last, is current, and
// has the birds given.
class BirdEditing : public ::testing::Test {
protected:
    // Seeds log.mdb before it is opened: the Heron belongs to North (LINK 1), so it is RECNO 1,
    // and the given birds follow with LINK 2 as RECNO 2, 3 and so on. BIRDS therefore starts with
    // one row more than `southBirds` has, and a bird added by a test gets the next RECNO, 3 after
    // {"Wren"}.
    void open(const QStringList& southBirds = {})
    {
        // The statements are joined with semicolons and run in one exec call, so both sites and
        // North's bird exist before any South bird is linked to RECNO 2.
        program.files.exec("insert into SITLOG (f0, f1) values ('01/02/03', 'North');"
                           "insert into SITLOG (f0, f1) values ('01/02/03', 'South');"
                           "insert into BIRDS (f0, f4, LINK) values ('Heron', 1, 1)");
        for (const QString& bird : southBirds)
            program.files.query("insert into BIRDS (f0, f1, f4, LINK) values (?, 'latin', 2, 2)", {bird});
        // Any box shown while opening fails the test. The assert then checks that South, the last
        // site, became current, since the Add tests rely on LINK 2.
        program.openQuietly(program.files.path());
        ASSERT_EQ(program.site->fieldText(1), "South");
    }

    BirdWindow* bird() { return program.bird(); }
    QPushButton* button(int i) { return bird()->button(i); }
    // Reads the first column of the first row, which is enough for the count(*) and single-field
    // checks below.
    QVariant field(const QString& sql) { return program.files.scalar(sql); }

    // The bird window's own controls for a state, with the caption of Command1(2).
    void expectState(ProgramState s, const char* deleteCaption)
    {
        using enum ProgramState;
        // Command1(2) doubles as Delete and Cancel, so its caption tells which of the two a click
        // will do.
        EXPECT_EQ(button(2)->text(), deleteCaption);
        // Add stays enabled when the bird window is in NoData while the program still holds data:
        // a site with no birds can still take one.
        EXPECT_EQ(button(0)->isEnabled(), s == Data || (s == NoData && program.app->AppState == Data));
        EXPECT_EQ(button(1)->isEnabled(), s == Data);
        EXPECT_EQ(button(2)->isEnabled(), s != NoData);
        EXPECT_EQ(button(3)->isEnabled(), s == AddEdit);
        EXPECT_EQ(program.birdPanel()->panelEnabled(), s == Data);
        EXPECT_EQ(program.site->isEnabled(), s != AddEdit) << "the site window is disabled while a bird is edited";
        for (const char* name : {"mFLists", "mFConfig", "mWindow"})
            EXPECT_EQ(program.birdAction(name)->isEnabled(), s != AddEdit) << name;
        // Each call also checks that the program-wide state is still Data, whatever state the bird
        // window itself shows.
        EXPECT_EQ(program.app->AppState, ProgramState::Data) << "the bird window never changes AppState";
    }

    Program program;
};

} // namespace

TEST_F(BirdEditing, AddShowsTheAidsAndUpdateLinksTheBirdToTheCurrentSite)
{
    open({"Wren"});
    // Hides slot 2 and slot 5, so the stored row can show how a hidden name slot and a hidden note
    // slot are written.
    setSetting(program, "f4-2visible", "0");
    setSetting(program, "f4-5visible", "0");
    click(button(0));
    expectState(ProgramState::AddEdit, "&Cancel");
    EXPECT_EQ(bird()->EditMode, "ADD");
    // A new record starts with every box empty except the number slot 4, which starts at "0".
    for (int n = 0; n < BirdWindow::kSlots; ++n)
        EXPECT_EQ(bird()->fieldText(n), n == 4 ? "0" : "") << n;
    // The "..." buttons cover the right ends of the English and Latin boxes.
    for (int i = 0; i < 2; ++i) {
        QPushButton* picker = bird()->pickerButton(i);
        ASSERT_FALSE(picker->isHidden()) << i;
        EXPECT_EQ(picker->geometry().right(), bird()->fieldBox(i)->geometry().right()) << i;
        EXPECT_EQ(picker->y(), bird()->fieldBox(i)->y()) << i;
    }
    EXPECT_EQ(program.files.count("BIRDS"), 2) << "nothing is stored before Update";

    // The 50 and 41 characters are more than the boxes keep: the row read back below holds 40 of
    // each.
    type(bird()->fieldBox(0), QString(50, 'E'));
    type(bird()->fieldBox(1), "Troglodytes troglodytes");
    type(bird()->fieldBox(3), QString(41, 'x'));
    type(bird()->fieldBox(4), "12.5");
    type(bird()->fieldBox(5), "hidden note");
    {
        // The guard lives only for the Update click, so a box raised by Update fails the test,
        // while boxes outside the block are not checked by it.
        NoModalExpected guard;
        click(button(3));
    }
    expectState(ProgramState::Data, "&Delete");
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(bird()->pickerButton(i)->isHidden());
    // RECNO 3 is the new bird, after North's Heron (1) and Wren (2).
    const auto rows = program.files.query("select f0, f1, f2, f3, f4, f5, LINK from BIRDS where RECNO = 3");
    ASSERT_EQ(rows.size(), 1);
    const QVariantList& row = rows.at(0);
    EXPECT_EQ(row.at(0).toString(), QString(40, 'E'));
    EXPECT_EQ(row.at(1).toString(), "Troglodytes troglodytes");
    EXPECT_FALSE(row.at(2).isNull()) << "a hidden name slot gets an empty text";
    EXPECT_EQ(row.at(2).toString(), "");
    EXPECT_EQ(row.at(3).toString(), QString(40, 'x'));
    EXPECT_DOUBLE_EQ(row.at(4).toDouble(), 12.5);
    EXPECT_TRUE(row.at(5).isNull()) << "a hidden note stays Null";
    EXPECT_EQ(row.at(6).toInt(), 2) << "LINK is the current site record";
    EXPECT_EQ(bird()->fieldText(0), QString(40, 'E')) << "the new bird, last of the list, is current";
}

// Counts the paints of one widget and what it showed in each.
class PaintsOf : public QObject {
public:
    // The filter is installed on the box itself, and m_box is kept only to match the events. The
    // widget is not owned and must outlive this object.
    explicit PaintsOf(QLineEdit* box) : m_box(box) { box->installEventFilter(this); }
    QStringList shown;
    QList<bool> readOnly;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Each Paint records the text and the read-only flag the box had at that moment, one entry
        // per paint.
        if (watched == m_box && event->type() == QEvent::Paint) {
            shown << m_box->text();
            readOnly << m_box->isReadOnly();
        }
        // Returning false lets every event through, so watching never stops the box from painting.
        return false;
    }

private:
    QLineEdit* m_box;
};

// Update paints the windows once, when the command is done, with the record as stored: no
// half-done window is painted while it runs.
TEST_F(BirdEditing, UpdatePaintsTheStoredRecordOnceWhenItIsDone)
{
    open({"Wren"});
    click(button(0));
    type(bird()->fieldBox(0), "Dunnock");
    // Flushes the paints queued by typing before the filter exists, so only paints caused by
    // Update are counted.
    QCoreApplication::processEvents();
    auto* box = qobject_cast<QLineEdit*>(bird()->fieldBox(0));
    ASSERT_TRUE(box);
    PaintsOf paints(box);
    {
        NoModalExpected guard;
        click(button(3));
    }
    // Right after the click returns, no paint may have happened yet: painting comes only from the
    // event loop run on the next line.
    EXPECT_EQ(paints.shown, QStringList()) << "painted while the Update ran";
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.shown, QStringList({"Dunnock"}));
    // A single paint, showing the box read-only, means the window was painted once, already back
    // in Data state.
    EXPECT_EQ(paints.readOnly, QList<bool>({true}));
    EXPECT_EQ(field("select count(*) from BIRDS where f0 = 'Dunnock' and LINK = 2").toInt(), 1);
}

TEST_F(BirdEditing, ANumberBoxWithoutANumberIsRefusedWithTheSlotsLabel)
{
    open({"Wren"});
    // Each case types `typed` into the number slot. A non-null `label` renames slot 4 first, and
    // that name must then appear in the error text.
    const struct {
        const char* label; // Null: the default label
        const char* typed;
    } cases[] = {{nullptr, "abc"}, {nullptr, ""}, {nullptr, "12 birds"}, {"Count", "nan"}};
    for (const auto& c : cases) {
        if (c.label) {
            setSetting(program, "f4-4name", c.label);
            // Applies the new label to slot 4 now, so the refusal in this case already uses it.
            bird()->applySlot(4);
        }
        click(button(0));
        type(bird()->fieldBox(0), "Refused bird");
        type(bird()->fieldBox(4), c.typed);
        auto seen = answerMessageBox();
        // An empty box, text after a number, and "nan" are all refused with the same box. The
        // record then stays in AddEdit and nothing is written.
        click(button(3));
        ASSERT_TRUE(seen->shown) << c.typed;
        EXPECT_EQ(seen->title, "Data Error");
        EXPECT_EQ(seen->text, QString::fromLatin1(c.label ? c.label : "Number") + " must be a number");
        EXPECT_EQ(seen->icon, QMessageBox::NoIcon);
        EXPECT_EQ(seen->buttons, QMessageBox::Ok);
        expectState(ProgramState::AddEdit, "&Cancel");
        EXPECT_FALSE(bird()->pickerButton(0)->isHidden()) << "the aids stay shown";
        EXPECT_EQ(program.files.count("BIRDS"), 2);
        // Cancel ends each case, so the next case can start again with Add from Data.
        click(button(2));
        expectState(ProgramState::Data, "&Delete");
    }
}

TEST_F(BirdEditing, EditChangesTheCurrentBirdAndCancelStoresNothing)
{
    // Robin, inserted second, is RECNO 3 and the last row, so it is current when the window opens.
    open({"Wren", "Robin"});
    EXPECT_EQ(bird()->fieldText(0), "Robin");
    click(button(1));
    expectState(ProgramState::AddEdit, "&Cancel");
    EXPECT_EQ(bird()->EditMode, "EDIT");
    type(bird()->fieldBox(0), "Not stored");
    click(button(2)); // Cancel
    expectState(ProgramState::Data, "&Delete");
    // Cancel of an Edit brings back the stored text in the box, not only in the file.
    EXPECT_EQ(bird()->fieldText(0), "Robin");

    click(button(1));
    type(bird()->fieldBox(0), "European Robin");
    type(bird()->fieldBox(4), "3");
    {
        NoModalExpected guard;
        click(button(3));
    }
    expectState(ProgramState::Data, "&Delete");
    // Edit rewrites Robin's own row: RECNO stays 3, the untouched Latin name and LINK keep their
    // values, and the count stays at 3.
    const auto row = program.files.query("select f0, f1, f4, LINK from BIRDS where RECNO = 3").at(0);
    EXPECT_EQ(row.at(0).toString(), "European Robin");
    EXPECT_EQ(row.at(1).toString(), "latin");
    EXPECT_DOUBLE_EQ(row.at(2).toDouble(), 3);
    EXPECT_EQ(row.at(3).toInt(), 2);
    EXPECT_EQ(program.files.count("BIRDS"), 3);
    EXPECT_TRUE(rows(program.birdPanel()).contains("European Robin"));

    // Cancel of an add stores nothing.
    click(button(0));
    type(bird()->fieldBox(0), "Never");
    click(button(2));
    expectState(ProgramState::Data, "&Delete");
    EXPECT_EQ(program.files.count("BIRDS"), 3);
}

TEST_F(BirdEditing, DeleteAsksAndLeavesTheWindowEmptyAfterTheLastBird)
{
    open({"Wren", "Robin"});
    // The first Delete question is answered with Cancel, so the count below stays at 3.
    auto seen = answerMessageBox(QMessageBox::Cancel);
    click(button(2));
    expectDeleteQuestion(*seen);
    EXPECT_EQ(program.files.count("BIRDS"), 3);

    answerMessageBox(QMessageBox::Ok);
    click(button(2));
    expectState(ProgramState::Data, "&Delete");
    EXPECT_EQ(field("select count(*) from BIRDS where f0 = 'Robin'").toInt(), 0);
    // After Robin is deleted, Wren, the one bird South has left, becomes current.
    EXPECT_EQ(bird()->fieldText(0), "Wren");

    answerMessageBox(QMessageBox::Ok);
    click(button(2));
    expectState(ProgramState::NoData, "&Delete");
    // Deleting South's last bird leaves North's Heron and both sites, and the bird window goes to
    // NoData.
    EXPECT_EQ(program.files.count("BIRDS"), 1) << "the other site's bird stays";
    EXPECT_EQ(program.files.count("SITLOG"), 2);
    EXPECT_TRUE(button(0)->isEnabled()) << "a bird can be added to the site again";
}

TEST_F(BirdEditing, PickListsOfSlotsTwoToFourAreOffered)
{
    open({"Wren"});
    // The lists are given for slots 3, 4 and then 2, out of order. pickCombo(i) belongs to slot i
    // + 2, as the checks below show.
    addPickList(program, "f4-", 3, {"Song", "Call"});
    addPickList(program, "f4-", 4, {"a few"});
    addPickList(program, "f4-", 2, {"Male"});
    setSetting(program, "f4-2visible", "0");

    click(button(0));
    QComboBox* three = bird()->pickCombo(1);
    ASSERT_FALSE(three->isHidden());
    EXPECT_EQ(three->geometry().topLeft(), bird()->fieldBox(3)->geometry().topLeft());
    EXPECT_EQ(three->width(), bird()->fieldBox(3)->width());
    EXPECT_EQ(three->count(), 2);
    EXPECT_EQ(three->itemText(0), "Song");
    EXPECT_EQ(three->itemText(1), "Call");
    EXPECT_TRUE(bird()->pickCombo(0)->isHidden()) << "slot 2 is hidden";
    QComboBox* four = bird()->pickCombo(2);
    ASSERT_FALSE(four->isHidden());
    // The combo over the number box starts with the box's own "0", even though "0" is not an item
    // of its list.
    EXPECT_EQ(four->currentText(), "0");

    // The number box is checked before the combo's text reaches it: "a few" passes and is then not
    // stored as a number.
    three->setCurrentIndex(1);
    four->setCurrentIndex(0);
    {
        NoModalExpected guard;
        click(button(3));
    }
    EXPECT_TRUE(three->isHidden());
    EXPECT_TRUE(four->isHidden());
    const auto row = program.files.query("select f3, f4 from BIRDS where RECNO = 3").at(0);
    EXPECT_EQ(row.at(0).toString(), "Call");
    // "a few" passes the number check and is stored as Null in f4.
    EXPECT_TRUE(row.at(1).isNull());
}

TEST_F(BirdEditing, AComboIsBuiltOnlyWhenItsSlotFirstOffersAPickList)
{
    open({"Wren"});
    click(button(0));
    // With no pick lists set, an Add builds no combo at all.
    EXPECT_TRUE(builtCombos(bird()).isEmpty()) << "no slot has a pick list by default";
    click(button(2)); // Cancel

    addPickList(program, "f4-", 3, {"Song"});
    click(button(1)); // Edit
    // After a pick list is added, the first Edit builds only the combo for slot 3, named
    // "Combo1(1)".
    EXPECT_EQ(builtCombos(bird()), QStringList({"Combo1(1)"}));
    QComboBox* three = bird()->findChild<QComboBox*>("Combo1(1)");
    ASSERT_TRUE(three);
    EXPECT_EQ(three, bird()->pickCombo(1));
    EXPECT_TRUE(three->isVisible());
    EXPECT_EQ(three->geometry().topLeft(), bird()->fieldBox(3)->geometry().topLeft());
    EXPECT_TRUE(three->whatsThis().startsWith("Pick list of this field")) << three->whatsThis().toStdString();
    EXPECT_EQ(three->count(), 1);
    EXPECT_EQ(three->itemText(0), "Song");
    three->setCurrentIndex(0);
    {
        NoModalExpected guard;
        click(button(3));
    }
    EXPECT_TRUE(three->isHidden());
    EXPECT_EQ(field("select f3 from BIRDS where f0 = 'Wren'").toString(), "Song");
}

TEST_F(BirdEditing, PickerButtonsAskForThePickerOfTheirSlot)
{
    open({"Wren"});
    setSetting(program, "f4-1visible", "0");
    // The spy records every pickerRequested emission. Its first argument is the slot of the button
    // clicked.
    QSignalSpy spy(bird(), &BirdWindow::pickerRequested);
    click(button(0));
    ASSERT_FALSE(bird()->pickerButton(0)->isHidden());
    // Slot 1 is hidden by the setting above, so only the English box gets a "..." button.
    EXPECT_TRUE(bird()->pickerButton(1)->isHidden()) << "no button beside a hidden Latin box";
    bird()->pickerButton(0)->click();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
    EXPECT_EQ(bird()->fieldText(0), "") << "the button itself fills nothing";
    click(button(2));
    EXPECT_TRUE(bird()->pickerButton(0)->isHidden());
}

TEST_F(BirdEditing, AFailedUpdateOrDeleteIsReportedAndWritesNothing)
{
    open({"Wren"});
    // The refusal makes the insert fail. The test checks it is reported, the window returns to
    // AddEdit, and the recordset has no edit left pending.
    refuse(program, "BIRDS", "insert");
    click(button(0));
    type(bird()->fieldBox(0), "Refused");
    auto seen = answerMessageBox();
    click(button(3));
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Error");
    EXPECT_TRUE(seen->text.contains("the file refuses this change")) << seen->text.toStdString();
    EXPECT_EQ(program.files.count("BIRDS"), 2);
    expectState(ProgramState::AddEdit, "&Cancel");
    EXPECT_EQ(bird()->fieldText(0), "Refused");
    EXPECT_FALSE(bird()->pickerButton(0)->isHidden()) << "the aids are back";
    EXPECT_EQ(program.app->BirdRs->editMode(), engine::Recordset::EditMode::None) << "no write left pending";
    click(button(2));
    expectState(ProgramState::Data, "&Delete");
    EXPECT_EQ(program.files.count("BIRDS"), 2);

    refuse(program, "BIRDS", "delete");
    // Two boxes are answered: the Delete question with Ok, then the error box, which is why the
    // title is read from the second.
    const auto boxes = answerMessageBoxes({QMessageBox::Ok, QMessageBox::Ok});
    click(button(2));
    EXPECT_EQ(boxes.at(1)->title, "Error");
    expectState(ProgramState::Data, "&Delete");
    EXPECT_EQ(program.files.count("BIRDS"), 2);
    EXPECT_EQ(bird()->fieldText(0), "Wren");
}

TEST_F(BirdEditing, ThePickerFillsBothNamesAndUpdateStoresThem)
{
    open({"Wren"});
    click(button(0));
    // The picker closes when another window becomes active, so it opens from the active bird window.
    bird()->activateWindow();
    QApplication::processEvents();
    bird()->pickerButton(1)->click();
    // The loop keeps the last visible top-level window named "Form8" as the picker.
    QWidget* picker = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Form8") && window->isVisible())
            picker = window;
    }
    ASSERT_NE(picker, nullptr);
    // Opened from the Latin box's button, the picker searches the Latin field.
    EXPECT_EQ(program.app->PickerField, "LATIN");
    auto* panel = picker->findChild<IndexPanel*>();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->row(5), Qt::LeftButton);
    // The row clicked fills both the English and the Latin box, although the picker was opened
    // from the Latin box alone.
    EXPECT_EQ(bird()->fieldText(0), "Mallard");
    EXPECT_EQ(bird()->fieldText(1), "Anas platyrhynchos");
    {
        NoModalExpected guard;
        click(button(3));
    }
    EXPECT_EQ(program.files.query("select f0, f1 from BIRDS order by RECNO desc limit 1").at(0),
              (QVariantList{"Mallard", "Anas platyrhynchos"}));
}

TEST_F(BirdEditing, EscInThePickerClosesThePickerAloneAndTheAddGoesOn)
{
    open({"Wren"});
    click(button(0));
    type(bird()->fieldBox(0), "Goldcrest");
    bird()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bird()));
    bird()->pickerButton(0)->click();
    // QPointer becomes null when the picker is destroyed, so the wait below can see that it
    // closed.
    QPointer<QWidget> picker;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Form8") && window->isVisible())
            picker = window;
    }
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker.data()));
    auto* panel = picker->findChild<IndexPanel*>();
    ASSERT_NE(panel, nullptr);

    QTest::keyClick(panel->searchBox(), Qt::Key_Escape);
    // Waits up to 2000 ms for the picker to go. The bird window must still be in AddEdit with the
    // typed text kept.
    EXPECT_TRUE(QTest::qWaitFor([&picker] { return picker.isNull(); }, 2000));
    expectState(ProgramState::AddEdit, "&Cancel");
    EXPECT_EQ(bird()->fieldText(0), "Goldcrest");

    // In the bird window itself Esc still cancels the Add.
    bird()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bird()));
    // The same key in the bird window's own box cancels the Add, and the count shows nothing was
    // stored.
    QTest::keyClick(bird()->fieldBox(0), Qt::Key_Escape);
    expectState(ProgramState::Data, "&Delete");
    EXPECT_EQ(program.files.count("BIRDS"), 2);
}
