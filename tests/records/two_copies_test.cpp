// Two copies of the program on one data file: the test's own connection to log.mdb stands for the
// other copy, and changes or deletes a record while the real windows edit it. Update writes only
// over the record as Edit read it; otherwise the birder is told, and chooses.

#include "EditingTestKit.h"

using namespace windowtest;
using namespace editingtest;

namespace {

// What the "Record Changed" box showed, answered with the button named `press`.
struct ChangedBox {
    bool shown = false;
    QString title;
    QString text;
    QString detail;
};

std::shared_ptr<ChangedBox> answerChangedBox(const QString& press)
{
    auto seen = std::make_shared<ChangedBox>();
    whenModal<QMessageBox>([seen, press](QMessageBox* box) {
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->detail = box->informativeText();
        auto* button = box->findChild<QPushButton*>(press);
        ASSERT_NE(button, nullptr) << press.toStdString();
        button->click();
    });
    return seen;
}

// log.mdb with one site record, RECNO 1: 05/18/26, "Pond", "calm"; its bird RECNO 1: "Wren", 2.
class TwoCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.files.exec("insert into SITLOG (f0, f1, f2) values ('05/18/26', 'Pond', 'calm');"
                           "insert into BIRDS (LINK, f0, f1, f4) values (1, 'Wren', 'Troglodytes', 2)");
        program.openQuietly(program.files.path());
        ASSERT_EQ(program.site->fieldText(1), "Pond");
        ASSERT_EQ(program.bird()->fieldText(0), "Wren");
    }

    SiteWindow* site() { return program.site.get(); }
    BirdWindow* bird() { return program.bird(); }
    QVariant field(const QString& sql) { return program.files.scalar(sql); }

    Program program;
};

} // namespace

TEST_F(TwoCopies, EditShowsTheRecordAsTheFileHoldsItNow)
{
    program.files.exec("update SITLOG set f2 = 'windy' where RECNO = 1;"
                       "update BIRDS set f4 = 5 where RECNO = 1");
    EXPECT_EQ(site()->fieldText(2), "calm") << "shown before the other copy changed it";
    click(site()->button(1));
    EXPECT_EQ(site()->fieldText(2), "windy");
    click(site()->button(2)); // Cancel
    click(bird()->button(1));
    EXPECT_EQ(bird()->fieldText(4), "5");
    click(bird()->button(2));
}

TEST_F(TwoCopies, UpdateAfterAnotherCopyChangedTheSiteRecordAsks)
{
    const struct {
        const char* press;
        const char* f2;     // in the file afterwards
        const char* f7;     // in the file afterwards ("" for Null)
        ProgramState state; // of the site window afterwards
        const char* box2;   // what box 2 shows afterwards
    } cases[] = {
        {"cmdKeepMine", "calm", "mine", ProgramState::Data, "calm"},
        {"cmdTakeOther", "windy", "", ProgramState::Data, "windy"},
        {"cmdGoOnEditing", "windy", "", ProgramState::AddEdit, "calm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        program.files.exec("update SITLOG set f2 = 'calm', f7 = null where RECNO = 1");
        click(site()->button(1)); // Edit
        ASSERT_EQ(site()->fieldText(2), "calm");
        type(site()->fieldBox(7), "mine");
        program.files.exec("update SITLOG set f2 = 'windy' where RECNO = 1");

        auto seen = answerChangedBox(QString::fromLatin1(c.press));
        click(site()->button(3)); // Update
        ASSERT_TRUE(seen->shown);
        EXPECT_EQ(seen->title, "Record Changed");
        EXPECT_EQ(seen->text, "Another program changed this record while you were editing it.");
        // Both versions of each field that differs, by its label; the fields that agree are left out.
        EXPECT_TRUE(seen->detail.contains("<td>f1-2</td><td>calm</td><td>windy</td>")) << seen->detail.toStdString();
        EXPECT_TRUE(seen->detail.contains("<td>f1-7</td><td>mine</td><td></td>")) << seen->detail.toStdString();
        EXPECT_FALSE(seen->detail.contains("Pond"));

        EXPECT_EQ(field("select f2 from SITLOG where RECNO = 1").toString(), c.f2);
        EXPECT_EQ(field("select ifnull(f7, '') from SITLOG where RECNO = 1").toString(), c.f7);
        EXPECT_EQ(program.app->AppState, c.state);
        EXPECT_EQ(site()->fieldText(2), c.box2);
        if (c.state == ProgramState::AddEdit) {
            // Going on, the next Update writes over the record as now shown, without asking.
            NoModalExpected guard;
            click(site()->button(3));
            EXPECT_EQ(field("select f2 || '|' || f7 from SITLOG where RECNO = 1").toString(), "calm|mine");
        }
        EXPECT_EQ(program.app->AppState, ProgramState::Data);
        EXPECT_EQ(site()->button(2)->text(), "&Delete");
        EXPECT_EQ(program.files.count("SITLOG"), 1);
    }
}

TEST_F(TwoCopies, TheSameChangeInBothCopiesIsStoredWithoutAsking)
{
    click(site()->button(1));
    type(site()->fieldBox(2), "windy");
    program.files.exec("update SITLOG set f2 = 'windy' where RECNO = 1");
    NoModalExpected guard;
    click(site()->button(3));
    EXPECT_EQ(program.app->AppState, ProgramState::Data);
    EXPECT_EQ(field("select f2 from SITLOG").toString(), "windy");
}

TEST_F(TwoCopies, UpdateAfterAnotherCopyDeletedTheRecordSaysSoAndWritesNothing)
{
    click(site()->button(1));
    type(site()->fieldBox(1), "Pond, north shore");
    program.files.exec("delete from SITLOG where RECNO = 1");
    auto seen = answerMessageBox(QMessageBox::Ok);
    click(site()->button(3));
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Record Deleted");
    EXPECT_EQ(seen->text, "Another program deleted this record while you were editing it, so it cannot be updated.");
    EXPECT_EQ(seen->icon, QMessageBox::Warning);
    // What was typed stays, for Cancel.
    EXPECT_EQ(program.app->AppState, ProgramState::AddEdit);
    EXPECT_EQ(site()->fieldText(1), "Pond, north shore");
    EXPECT_EQ(program.files.count("SITLOG"), 0);
    click(site()->button(2)); // Cancel
    EXPECT_EQ(program.app->AppState, ProgramState::NoData);
    EXPECT_EQ(program.files.count("SITLOG"), 0);

    // Edit of a record deleted before it: said at once, and the list read again.
    program.files.exec("insert into SITLOG (f0, f1) values ('05/19/26', 'Heath');"
                       "insert into SITLOG (f0, f1) values ('05/20/26', 'Wood')");
    program.sitePanel()->ReloadIndex();
    ASSERT_EQ(site()->fieldText(1), "Wood");
    program.files.exec("delete from SITLOG where f1 = 'Wood'");
    auto gone = answerMessageBox(QMessageBox::Ok);
    click(site()->button(1));
    ASSERT_TRUE(gone->shown);
    EXPECT_EQ(gone->text, "Another program deleted this record.");
    EXPECT_EQ(program.app->AppState, ProgramState::Data);
    EXPECT_EQ(site()->fieldText(1), "Heath");
}

TEST_F(TwoCopies, TheBirdWindowAsksLikewise)
{
    // Changed: keep mine writes the number typed over the other copy's name change.
    click(bird()->button(1));
    type(bird()->fieldBox(4), "3");
    program.files.exec("update BIRDS set f0 = 'Winter Wren' where RECNO = 1");
    auto seen = answerChangedBox(QStringLiteral("cmdKeepMine"));
    click(bird()->button(3));
    ASSERT_TRUE(seen->shown);
    EXPECT_TRUE(seen->detail.contains("<td>English</td><td>Wren</td><td>Winter Wren</td>"))
        << seen->detail.toStdString();
    EXPECT_TRUE(seen->detail.contains("<td>Number</td><td>3</td><td>2</td>")) << seen->detail.toStdString();
    EXPECT_EQ(field("select f0 || '|' || f4 from BIRDS where RECNO = 1").toString(), "Wren|3.0");
    EXPECT_TRUE(program.site->isEnabled());

    // Changed: take the other copy's record.
    click(bird()->button(1));
    type(bird()->fieldBox(4), "4");
    program.files.exec("update BIRDS set f4 = 7 where RECNO = 1");
    seen = answerChangedBox(QStringLiteral("cmdTakeOther"));
    click(bird()->button(3));
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(field("select f4 from BIRDS where RECNO = 1").toInt(), 7);
    EXPECT_EQ(bird()->fieldText(4), "7");
    EXPECT_EQ(bird()->button(2)->text(), "&Delete");
    EXPECT_TRUE(program.site->isEnabled()) << "the site window is given back";

    // Deleted.
    click(bird()->button(1));
    type(bird()->fieldBox(4), "9");
    program.files.exec("delete from BIRDS where RECNO = 1");
    auto gone = answerMessageBox(QMessageBox::Ok);
    click(bird()->button(3));
    ASSERT_TRUE(gone->shown);
    EXPECT_EQ(gone->title, "Record Deleted");
    EXPECT_EQ(program.files.count("BIRDS"), 0);
    click(bird()->button(2)); // Cancel
    EXPECT_EQ(program.files.count("BIRDS"), 0);
}
