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
    ASSERT_EQ(program.app->AppState, QStringLiteral("DATA"));
    expectDialog(program, "mRWizard", QStringLiteral("Form10"));
    expectDialog(program, "mREdit", QStringLiteral("Form9"));
}

TEST(MenuCommands, MaintenanceItemsOpenTheirWizardsWhileClosed)
{
    Program program;
    ASSERT_EQ(program.app->AppState, QStringLiteral("CLOSED"));
    expectDialog(program, "mFCopy", QStringLiteral("Form13"));
    expectDialog(program, "mFMerge", QStringLiteral("Form15"));

    // Pack asks first; Cancel ends it with nothing done.
    auto box = answerMessageBox(QMessageBox::Cancel);
    program.siteAction("mFPack")->trigger();
    EXPECT_EQ(box->title, QStringLiteral("Pack Database"));
}
