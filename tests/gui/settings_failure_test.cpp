// A failure of the settings store shows its message and ends the program.

#include "support/TempDataFile.h"

#include "gui/App.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Answers the box, noting its title and text on stderr for the death test to match.
void answerBoxAndReport()
{
    // A zero-delay timer queued before the failing call fires inside the box's modal loop. If no
    // modal box is active, nothing is printed and the death test's pattern cannot match.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The line has the form box: title | text, which the expected-output patterns match with
        // the bar escaped.
        std::fprintf(stderr, "box: %s | %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
        box->accept();
    });
}

} // namespace

class SettingsFailure : public ::testing::Test {
protected:
    // The threadsafe style runs the death test in a freshly started copy of the test binary rather
    // than a bare fork of the threaded process.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SettingsFailure, AValueTooLongForTheStoreEndsTheProgramAfterPutVariable)
{
    testsupport::TempDataFile files;
    // The child reaches still running and exit(0) only if PutVariable returns. Passing requires
    // the box to appear first and the program to end with EXIT_FAILURE.
    EXPECT_EXIT(
        {
            App app(files.filePath("."));
            app.DataDb = engine::OpenDatabase(files.path());
            app.VarsRs = app.DataDb->OpenRecordset("VARS");
            app.VarsRs->SetIndex("IVAR");
            answerBoxAndReport();
            app.PutVariable("f1-0name", QString(41, 'x'));
            std::fprintf(stderr, "still running\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "box: Put Variable \\|");
    // This runs in the parent after the child has ended, and reads the data files directly.
    EXPECT_EQ(files.count("VARS"), 0) << "nothing of the failed write landed";
}

TEST_F(SettingsFailure, ReadingWithNoFileOpenEndsTheProgramAfterGetVariable)
{
    // A default-constructed App has no data file open, so GetVariable has nothing to read from.
    EXPECT_EXIT(
        {
            App app;
            answerBoxAndReport();
            app.GetVariable("f1-lock");
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "box: Get Variable \\| .*no data file is open");
}
