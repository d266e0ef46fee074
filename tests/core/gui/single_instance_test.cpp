// A second copy of the program ends at once.

#include "core/gui/SingleInstance.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The lock file sits in a temporary folder so the test never meets a running program's lock.
// second fails while first is alive, and leaving the block destroys both, which must free the lock
// for afterwards.
TEST(SingleInstance, OnlyTheFirstCopyStartsUntilItEnds)
{
    QTemporaryDir folder;
    const QString lock = folder.filePath("avilog32.lock");
    {
        SingleInstance first(lock);
        ASSERT_TRUE(first.tryStart());
        SingleInstance second(lock);
        EXPECT_FALSE(second.tryStart());
    }
    SingleInstance afterwards(lock);
    EXPECT_TRUE(afterwards.tryStart());
}

TEST(SingleInstance, TheProgramStartedWhileACopyRunsEndsAtOnceWithoutAWindow)
{
    // The default constructor takes the program's own lock, so this test cannot go on while a real
    // copy runs.
    SingleInstance running;
    ASSERT_TRUE(running.tryStart()) << "another Avilog32 runs on this machine";
    QTemporaryDir folder;
    QProcess program;
    program.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start without a display; the working folder is an
    // empty temporary one.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(AVILOG32_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    // A copy that opened its windows would run until it is closed.
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // A copy still running after a failed wait is killed so the test leaves no process behind.
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
}
