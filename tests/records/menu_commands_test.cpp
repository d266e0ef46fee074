// The site window's menu items that open the query and maintenance windows.
#include "WindowTestKit.h"

#include <QDialog>
#include <QMessageBox>

using namespace windowtest;

namespace {

// Triggers `item` and expects the modal dialog `formName`, which is then closed.
void expectDialog(Program& program, const char* item, const QString& formName)
{
    SCOPED_TRACE(item);
    auto seen = std::make_shared<QString>();
    whenModal<QDialog>([seen](QDialog* dialog) {
        *seen = dialog->objectName();
        dialog->reject();
    });
    ASSERT_TRUE(program.siteAction(item)->isEnabled());
    program.siteAction(item)->trigger();
    EXPECT_EQ(*seen, formName);
}

} // namespace

TEST(MenuCommands, ReportsItemsOpenTheQueryWindowsInData)
{
    Program program;
    program.files.query(QStringLiteral("insert into SITLOG (f0) values ('05/01/97')"));
    program.openQuietly(program.files.path());
    ASSERT_EQ(program.app->AppState, ProgramState::Data);
    expectDialog(program, "mRWizard", QStringLiteral("Form10"));
    expectDialog(program, "mREdit", QStringLiteral("Form9"));
    expectDialog(program, "mRLists", QStringLiteral("FormLists"));

    // Run Query with no saved queries says so.
    auto box = answerMessageBox();
    program.siteAction("mRQuer")->trigger();
    EXPECT_EQ(box->title, QStringLiteral("Query Error"));
    EXPECT_EQ(box->text, QStringLiteral("No queries found"));
}

TEST(MenuCommands, MaintenanceItemsOpenTheirWizardsWhileClosed)
{
    Program program;
    ASSERT_EQ(program.app->AppState, ProgramState::Closed);
    expectDialog(program, "mFCopy", QStringLiteral("Form13"));
    expectDialog(program, "mFMerge", QStringLiteral("Form15"));

    // Pack asks first; Cancel ends it with nothing done.
    auto box = answerMessageBox(QMessageBox::Cancel);
    program.siteAction("mFPack")->trigger();
    EXPECT_EQ(box->title, QStringLiteral("Pack Database"));
}

TEST(MenuCommands, ConfigureAndPickListItemsOfBothWindows)
{
    Program program;
    program.openQuietly(program.files.path());
    expectDialog(program, "mFConfig", QStringLiteral("Form2"));
    expectDialog(program, "mFBirds", QStringLiteral("Form5"));

    auto box = answerMessageBox();
    program.siteAction("mFLists")->trigger();
    EXPECT_EQ(box->text, QStringLiteral("Nothing configured for pick lists"));

    auto seen = std::make_shared<QString>();
    whenModal<QDialog>([seen](QDialog* dialog) {
        *seen = dialog->objectName();
        dialog->reject();
    });
    ASSERT_TRUE(program.birdAction("mFConfig")->isEnabled());
    program.birdAction("mFConfig")->trigger();
    EXPECT_EQ(*seen, QStringLiteral("Form6"));

    // With a visible slot offering a pick list, the bird window's item opens its editor.
    program.app->PutVariable(QStringLiteral("f4-2pick"), QStringLiteral("-1"));
    seen->clear();
    whenModal<QDialog>([seen](QDialog* dialog) {
        *seen = dialog->objectName();
        dialog->reject();
    });
    program.birdAction("mFLists")->trigger();
    EXPECT_EQ(*seen, QStringLiteral("Form7"));
}
