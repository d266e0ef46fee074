/*
 * Tests a three-page copy wizard (source, destination, preserve data) by typing names into a
 * page's chooser and pressing its buttons, which are addressed by their index in the Command1(i)
 * array. The fixture fills a data file, makes its folder the current folder and shows the wizard.
 * Each test then checks which page is in front and the message box a press opened, read from a
 * recorder set up before that press. It also checks the exact files left in the folder, so a
 * leftover new file, scratch file or journal shows up as a failure.
 */
#include "MaintenanceTestKit.h"
#include "core/maintenance/DataFileCopy.h"
#include "maintenance/CopyWizard.h"
#include "maintenance/FileChooserPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

using maintenance::CopyWizard;

using testsupport::TempDataFile;

namespace {

// Only files are listed, hidden and system ones included, sorted by name; subfolders such as "a
// folder.mdb" are left out, so an exact list catches any stray scratch or journal file.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A configured data file with records, the current folder set to its folder, and the wizard shown.
class CopyWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mtest::fill(files, files.path(), 30, 2);
        wizard.show();
    }
    // Page 1 answered with the source, page 2 with `name`.
    void toPreservePage(const QString& name = QStringLiteral("fresh.mdb"))
    {
        mtest::type(&wizard, 0, QStringLiteral("birds.mdb"));
        mtest::press(&wizard, 0);
        mtest::type(&wizard, 1, name);
        // Button 2 is the destination page's Next; the assert stops the caller if a page check
        // refused the source or the name.
        mtest::press(&wizard, 2);
        ASSERT_EQ(wizard.currentPage(), 2);
    }
    // The members are initialized in this order, so the current folder is already changed to the
    // data file's folder when the wizard and its panels are built.
    TempDataFile files{QStringLiteral("birds.mdb")};
    const QString folder = QFileInfo(files.path()).absolutePath();
    mtest::CurrentFolder current{folder};
    CopyWizard wizard;
};

} // namespace

TEST_F(CopyWizardTest, OpensOnTheSourcePageWithItsControls)
{
    EXPECT_EQ(wizard.objectName(), QStringLiteral("Form13"));
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("DB Copy Wizard"));
    // Equal minimum and maximum sizes mean the wizard cannot be resized.
    EXPECT_EQ(wizard.minimumSize(), wizard.maximumSize());
    EXPECT_EQ(wizard.currentPage(), 0);
    EXPECT_EQ(mtest::frameInFront(&wizard), QStringLiteral("Source DB"));
    EXPECT_EQ(wizard.findChild<QGroupBox*>(QStringLiteral("Frame1(1)"))->title(), QStringLiteral("Destination DB"));
    EXPECT_EQ(wizard.findChild<QGroupBox*>(QStringLiteral("Frame1(2)"))->title(), QStringLiteral("Preserve Data"));
    EXPECT_EQ(wizard.findChild<QLabel*>(QStringLiteral("Label1(0)"))->text(),
              QStringLiteral("Select the database to copy.  If the file is in use, close it first."));
    EXPECT_EQ(wizard.findChild<QLabel*>(QStringLiteral("Label1(1)"))->text(),
              QStringLiteral("Select the new database name."));
    EXPECT_EQ(wizard.findChild<QComboBox*>(QStringLiteral("Combo1"))->currentText(), QStringLiteral("Access (*.mdb)"));
    // These captions fix the button indexes that press() uses: 0 and 1 are Next and Cancel on page
    // 0; 2, 3 and 4 are Next, Back and Cancel on page 1; 5, 6 and 7 are Back, Finish and Cancel on
    // page 2.
    const QStringList captions{"&Next", "&Cancel", "&Next", "&Back", "&Cancel", "&Back", "&Finish", "&Cancel"};
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(wizard.findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(i))->text(), captions[i]);
    auto* keepConfiguration = wizard.findChild<QCheckBox*>(QStringLiteral("Check1"));
    auto* keepQueries = wizard.findChild<QCheckBox*>(QStringLiteral("Check2"));
    EXPECT_EQ(keepConfiguration->text(), QStringLiteral("Keep Configuration Information"));
    EXPECT_EQ(keepQueries->text(), QStringLiteral("Keep Queries"));
    EXPECT_TRUE(keepConfiguration->isChecked());
    EXPECT_TRUE(keepQueries->isChecked());
}

TEST_F(CopyWizardTest, ChecksBeforeEachPageShowTheirCopyErrorAndStay)
{
    // A directory with a data file's name: the source check must treat it as not existing, and the
    // destination check must treat it as taken.
    QDir(folder).mkdir(QStringLiteral("a folder.mdb"));
    struct Case {
        int page;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {0, "", "Select a file to copy"},
        {0, "missing.mdb", "File does not exist."},
        {0, "a folder.mdb", "File does not exist."},
        {1, "", "Select a name for the new file"},
        {1, "birds.mdb", "File exists. Select another name."},
        {1, "a folder.mdb", "File exists. Select another name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The page-1 cases need a valid source once to get past page 0. Each page-1 case is then
        // refused, so the wizard stays on page 1 for the next case.
        if (c.page == 1 && wizard.currentPage() == 0) {
            mtest::type(&wizard, 0, QStringLiteral("birds.mdb"));
            mtest::press(&wizard, 0);
        }
        ASSERT_EQ(wizard.currentPage(), c.page);
        mtest::type(&wizard, c.page, QLatin1String(c.name));
        // The recorder is set up before the press, so the box the press opens is answered and its
        // title, text and buttons can be read afterwards.
        auto seen = mtest::answerMessageBox();
        // Page 0's Next is button 0; page 1's Next is button 2.
        mtest::press(&wizard, c.page == 0 ? 0 : 2);
        EXPECT_TRUE(seen->shown);
        EXPECT_EQ(seen->title, QStringLiteral("Copy error"));
        EXPECT_EQ(seen->text, QLatin1String(c.expected));
        EXPECT_EQ(seen->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(wizard.currentPage(), c.page);
    }
}

TEST_F(CopyWizardTest, NextCarriesTheFolderAndFilterAndBackReturns)
{
    // Filter index 1 is "All (*.*)"; Next must hand it, with the folder, to the destination
    // panel's Combo2.
    wizard.sourcePanel()->setFilterIndex(1);
    mtest::type(&wizard, 0, QStringLiteral("birds.mdb"));
    mtest::press(&wizard, 0);
    EXPECT_EQ(mtest::frameInFront(&wizard), QStringLiteral("Destination DB"));
    EXPECT_EQ(wizard.destinationPanel()->folder(), wizard.sourcePanel()->folder());
    EXPECT_EQ(wizard.findChild<QComboBox*>(QStringLiteral("Combo2"))->currentText(), QStringLiteral("All (*.*)"));

    mtest::type(&wizard, 1, QStringLiteral("fresh.mdb"));
    mtest::press(&wizard, 2);
    EXPECT_EQ(mtest::frameInFront(&wizard), QStringLiteral("Preserve Data"));
    // Button 5 is Back on page 2 and button 3 is Back on page 1, so two presses return to the
    // source page.
    mtest::press(&wizard, 5);
    EXPECT_EQ(wizard.currentPage(), 1);
    mtest::press(&wizard, 3);
    EXPECT_EQ(wizard.currentPage(), 0);
}

TEST_F(CopyWizardTest, CancelOnEveryPageClosesWithoutAFile)
{
    for (const int page : {0, 1, 2}) {
        SCOPED_TRACE(page);
        // A new wizard for each page, since Cancel closes the one it is pressed on.
        CopyWizard another;
        another.show();
        mtest::type(&another, 0, QStringLiteral("birds.mdb"));
        if (page >= 1)
            mtest::press(&another, 0);
        if (page >= 2) {
            mtest::type(&another, 1, QStringLiteral("fresh.mdb"));
            mtest::press(&another, 2);
        }
        ASSERT_EQ(another.currentPage(), page);
        // Buttons 1, 4 and 7 are the Cancel buttons of pages 0, 1 and 2.
        mtest::press(&another, std::array<int, 3>{1, 4, 7}[page]);
        EXPECT_FALSE(another.isVisible());
        EXPECT_EQ(another.result(), QDialog::Rejected);
    }
    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("birds.mdb")});
}

TEST_F(CopyWizardTest, FinishMakesTheNewFileSaysWhatItHoldsAndCloses)
{
    struct Case {
        bool keep;
        qint64 settings;
        qint64 queries;
        const char* said;
    };
    for (const Case& c :
         {Case{true, 3, 2,
               "fresh.mdb was made from birds.mdb: 3 settings and 2 saved queries copied, no site or bird records."},
          Case{false, 0, 0,
               "fresh.mdb was made from birds.mdb: 0 settings and 0 saved queries copied, no site or bird records."}}) {
        SCOPED_TRACE(c.keep);
        CopyWizard another;
        another.show();
        // Clears the new file left by the previous case, so the destination check does not refuse
        // the name.
        QFile::remove(files.filePath(QStringLiteral("fresh.mdb")));
        // A scratch file left by an earlier failure is in the way.
        {
            // Holds only the five bytes "stale"; the folder check at the end expects it to be gone
            // after Finish.
            QFile stale(files.filePath(QStringLiteral("~temp.mdb")));
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
            stale.write("stale");
        }
        mtest::type(&another, 0, QStringLiteral("birds.mdb"));
        mtest::press(&another, 0);
        mtest::type(&another, 1, QStringLiteral("fresh.mdb"));
        mtest::press(&another, 2);
        // Both boxes follow one flag, so the expected counts are all or nothing: 3 settings and 2
        // queries, or 0 and 0.
        another.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(c.keep);
        another.findChild<QCheckBox*>(QStringLiteral("Check2"))->setChecked(c.keep);
        auto said = mtest::answerMessageBox();

        // Button 6 is Finish.
        mtest::press(&another, 6);

        // One box says what the new file holds, and the wizard closes.
        EXPECT_EQ(said->title, QStringLiteral("DB Copy Wizard"));
        EXPECT_EQ(said->text, QString::fromUtf8(c.said));
        EXPECT_EQ(said->icon, QMessageBox::Information);
        EXPECT_FALSE(another.isVisible());
        EXPECT_EQ(another.result(), QDialog::Accepted);
        const QString fresh = files.filePath(QStringLiteral("fresh.mdb"));
        EXPECT_EQ(mtest::count(files, fresh, "SITLOG"), 0);
        EXPECT_EQ(mtest::count(files, fresh, "BIRDS"), 0);
        EXPECT_EQ(mtest::count(files, fresh, "VARS"), c.settings);
        EXPECT_EQ(mtest::count(files, fresh, "QUERY"), c.queries);
        EXPECT_EQ(folderEntries(folder), (QStringList{QStringLiteral("birds.mdb"), QStringLiteral("fresh.mdb")}));
    }
}

TEST_F(CopyWizardTest, FailedCopySaysSoAndStaysOnTheLastPage)
{
    {
        // Bytes that are not a data file: the name passes page 0's existence check, so the failure
        // only appears when Finish runs the copy.
        QFile notes(files.filePath(QStringLiteral("notes.mdb")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(4000, 'n'));
    }
    mtest::type(&wizard, 0, QStringLiteral("notes.mdb"));
    mtest::press(&wizard, 0);
    mtest::type(&wizard, 1, QStringLiteral("fresh.mdb"));
    mtest::press(&wizard, 2);
    auto seen = mtest::answerMessageBox();

    mtest::press(&wizard, 6);

    EXPECT_EQ(seen->title, QStringLiteral("Could not copy"));
    EXPECT_TRUE(seen->text.contains(QStringLiteral("notes.mdb"))) << seen->text.toStdString();
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.currentPage(), 2);
    // Neither fresh.mdb nor a scratch file may remain after the failure.
    EXPECT_EQ(folderEntries(folder), (QStringList{QStringLiteral("birds.mdb"), QStringLiteral("notes.mdb")}));
}

// A new name typed without an extension gets ".mdb", as New gives it; a name with one keeps it.
TEST_F(CopyWizardTest, ANewNameWithoutAnExtensionGetsMdb)
{
    // "birds" becomes birds.mdb, which exists, so page 2 is never reached. "log.2024" already has
    // an extension and keeps it unchanged.
    const struct {
        const char* typed;
        const char* made; // nullptr: refused on page 2, as that file exists
    } cases[] = {
        {"fresh", "fresh.mdb"},   {"birds", nullptr},       {"spring log", "spring log.mdb"},
        {"fresh.db", "fresh.db"}, {"log.2024", "log.2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CopyWizard another;
        another.show();
        mtest::type(&another, 0, QStringLiteral("birds.mdb"));
        mtest::press(&another, 0);
        mtest::type(&another, 1, QString::fromUtf8(c.typed));
        if (!c.made) {
            auto refused = mtest::answerMessageBox();
            mtest::press(&another, 2);
            EXPECT_EQ(refused->text, QStringLiteral("File exists. Select another name."));
            EXPECT_EQ(another.currentPage(), 1);
            continue;
        }
        mtest::press(&another, 2);
        ASSERT_EQ(another.currentPage(), 2);
        EXPECT_EQ(another.destinationPanel()->name(), QString::fromUtf8(c.made));
        auto said = mtest::answerMessageBox();
        mtest::press(&another, 6);
        EXPECT_TRUE(said->text.startsWith(QString::fromUtf8(c.made) + QStringLiteral(" was made from birds.mdb")))
            << said->text.toStdString();
        EXPECT_EQ(mtest::count(files, files.filePath(QString::fromUtf8(c.made)), "VARS"), 3);
    }
    // Every made file remains, each under the name its case expects, and the refused case added
    // nothing.
    EXPECT_EQ(folderEntries(folder),
              (QStringList{QStringLiteral("birds.mdb"), QStringLiteral("fresh.db"), QStringLiteral("fresh.mdb"),
                           QStringLiteral("log.2024"), QStringLiteral("spring log.mdb")}));
}
