/*
 * Drives the import wizard the way a user would. mtest::type fills a page's file name,
 * mtest::press takes a button index, and mtest::answerMessageBox captures the next message box.
 * The fixture copies one file to old.mdb, fills both files, and sets the current folder to theirs
 * so that bare names resolve. It then shows a wizard over an App with no data file open. Tests
 * cover the controls, the name checks, Back and Cancel, and a Finish that works and one that
 * fails; the App never keeps DataDb or RefDb open.
 */
#include "MaintenanceTestKit.h"
#include "core/maintenance/DataFileImport.h"
#include "gui/App.h"
#include "maintenance/FileChooserPanel.h"
#include "maintenance/ImportWizard.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

using maintenance::ImportWizard;

using testsupport::TempDataFile;

namespace {

// A destination and a source data file in one folder (the current one), and the wizard shown on
// an App without an open data file.
class ImportWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before filling, so both start alike. The destination then gets 3 sites of 1 bird,
        // and the source 4 sites of 2 birds.
        QFile::copy(files.path(), source);
        mtest::fill(files, files.path(), 3, 1, QStringLiteral("d"));
        mtest::fill(files, source, 4, 2, QStringLiteral("s"));
        wizard.show();
    }
    void toSourcePage()
    {
        mtest::type(&wizard, 0, QStringLiteral("log.mdb"));
        mtest::press(&wizard, 0);
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(wizard.currentPage(), 1);
    }
    TempDataFile files{QStringLiteral("log.mdb")};
    const QString folder = QFileInfo(files.path()).absolutePath();
    const QString source = files.filePath(QStringLiteral("old.mdb"));
    // Members are built in declaration order, so the current folder is set before app and wizard
    // are made.
    mtest::CurrentFolder current{folder};
    App app{folder};
    ImportWizard wizard{app};
};

} // namespace

TEST_F(ImportWizardTest, OpensOnTheDestinationPageWithItsControls)
{
    EXPECT_EQ(wizard.objectName(), QStringLiteral("Form15"));
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("DB Import Wizard"));
    EXPECT_EQ(wizard.minimumSize(), wizard.maximumSize());
    EXPECT_EQ(mtest::frameInFront(&wizard), QStringLiteral("Destination DB"));
    EXPECT_EQ(wizard.findChild<QGroupBox*>(QStringLiteral("Frame1(1)"))->title(), QStringLiteral("Source DB"));
    EXPECT_EQ(wizard.findChild<QLabel*>(QStringLiteral("Label1(0)"))->text(),
              QStringLiteral("Select the destination database"));
    EXPECT_EQ(wizard.findChild<QLabel*>(QStringLiteral("Label1(1)"))->text(),
              QStringLiteral("Select the source database"));
    EXPECT_EQ(wizard.findChild<QComboBox*>(QStringLiteral("Combo1"))->currentText(), QStringLiteral("Access (*.mdb)"));
    // The button indices the other tests press: 0 Next and 1 Cancel on the first page, then 2
    // Back, 3 Finish and 4 Cancel on the second.
    const QStringList captions{"&Next", "&Cancel", "&Back", "&Finish", "&Cancel"};
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(wizard.findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(i))->text(), captions[i]);
}

TEST_F(ImportWizardTest, ChecksShowTheirCopyErrorAndOpenNothing)
{
    ASSERT_TRUE(QFile::link(files.path(), files.filePath(QStringLiteral("link.mdb"))));
    const QByteArray bytes = TempDataFile::bytes(files.path());
    struct Case {
        int page;
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {0, QString(), QStringLiteral("Select a file to copy")},
        {0, QStringLiteral("missing.mdb"), QStringLiteral("File does not exist.")},
        {1, QString(), QStringLiteral("Select a name for the new file")},
        {1, QStringLiteral("missing.mdb"), QStringLiteral("File does not exist.")},
        // The destination again, by its name and by a link to it.
        {1, QStringLiteral("log.mdb"), maintenance::sameFileText(files.path())},
        {1, QStringLiteral("link.mdb"), maintenance::sameFileText(files.path())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // The wizard moves to the second page once, at the first page-1 case. A failed check keeps
        // the wizard where it is, so later cases already start there.
        if (c.page == 1 && wizard.currentPage() == 0)
            toSourcePage();
        mtest::type(&wizard, c.page, c.name);
        // Set up before the press, since the box is modal and would otherwise block.
        auto seen = mtest::answerMessageBox();
        // Next on the first page, Finish on the second.
        mtest::press(&wizard, c.page == 0 ? 0 : 3);
        EXPECT_EQ(seen->title, QStringLiteral("Copy error"));
        EXPECT_EQ(seen->text, c.expected);
        EXPECT_EQ(wizard.currentPage(), c.page);
        EXPECT_FALSE(app.DataDb);
        EXPECT_FALSE(app.RefDb);
    }
    EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
}

TEST_F(ImportWizardTest, BackAndCancel)
{
    toSourcePage();
    EXPECT_EQ(wizard.destinationPanel()->folder(), wizard.sourcePanel()->folder());
    mtest::press(&wizard, 2);
    EXPECT_EQ(wizard.currentPage(), 0);
    mtest::press(&wizard, 1);
    EXPECT_EQ(wizard.result(), QDialog::Rejected);

    // The first wizard was rejected, so a second one is used to test Cancel from the second page.
    ImportWizard another(app);
    another.show();
    mtest::type(&another, 0, QStringLiteral("log.mdb"));
    mtest::press(&another, 0);
    mtest::press(&another, 4);
    EXPECT_FALSE(another.isVisible());
    EXPECT_EQ(mtest::count(files, files.path(), "SITLOG"), 3);
}

TEST_F(ImportWizardTest, FinishImportsSaysHowManyRecordsAndLeavesNoFileOpen)
{
    toSourcePage();
    mtest::type(&wizard, 1, QStringLiteral("old.mdb"));
    auto said = mtest::answerMessageBox();

    mtest::press(&wizard, 3);

    EXPECT_EQ(said->title, QStringLiteral("DB Import Wizard"));
    // 4 sites and 4 × 2 = 8 birds come from the source.
    EXPECT_EQ(said->text, QStringLiteral("4 site records and 8 bird records were imported from old.mdb into log.mdb."));
    EXPECT_EQ(said->icon, QMessageBox::Information);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(mtest::count(files, files.path(), "SITLOG"), 3 + 4);
    EXPECT_EQ(mtest::count(files, files.path(), "BIRDS"), 3 + 8);
    // Names start with the fill prefix, d or s. A bird whose first letter differs from its site's
    // has been linked across the two files.
    EXPECT_EQ(files
                  .scalar(QStringLiteral("SELECT count(*) FROM BIRDS b JOIN SITLOG s ON s.RECNO = b.LINK "
                                         "WHERE substr(b.f0, 1, 1) <> substr(s.f1, 1, 1)"))
                  .toInt(),
              0);
    EXPECT_FALSE(app.DataDb);
    EXPECT_FALSE(app.RefDb);
    EXPECT_EQ(app.AppState, ProgramState::Closed);
}

TEST_F(ImportWizardTest, FailedImportSaysNothingWasImportedAndStays)
{
    // Check constraints are off so bird 7 can hold text where a number belongs, making the import
    // fail partway through its work.
    files.execFile(
        source, QStringLiteral("PRAGMA ignore_check_constraints = ON; UPDATE BIRDS SET f4 = 'lots' WHERE RECNO = 7"));
    const QByteArray bytes = TempDataFile::bytes(files.path());
    toSourcePage();
    mtest::type(&wizard, 1, QStringLiteral("old.mdb"));
    auto seen = mtest::answerMessageBox();

    mtest::press(&wizard, 3);

    EXPECT_EQ(seen->title, QStringLiteral("Could not import"));
    EXPECT_TRUE(seen->text.contains(QStringLiteral("takes a number"))) << seen->text.toStdString();
    EXPECT_TRUE(seen->text.contains(QStringLiteral("Nothing was imported"))) << seen->text.toStdString();
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.currentPage(), 1);
    // The destination is byte-equal, so the failure undid everything.
    EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
    EXPECT_FALSE(app.DataDb);
    EXPECT_FALSE(app.RefDb);
}
