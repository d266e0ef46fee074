// Only the first copy of the program runs. A later start asks the running copy to bring its windows
// to the front and ends; when the running copy cannot be reached it says that Avilog32 is already
// running. Every test keeps its lock and socket in a folder of its own, so that no other copy on
// this machine (nor another test running at the same time) is in the way.

#include "gui/SingleInstance.h"
#include "support/ModalAnswers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using testsupport::answerMessageBox;
using testsupport::NoModalExpected;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void TearDown() override { testsupport::expectAllAnswered(); }

    QTemporaryDir folder;
    const QString lock = SingleInstance::lockPathIn(QDir(folder.path()).canonicalPath());
    const QString socket = SingleInstance::socketPathFor(lock);
};

// Runs the event loop until `done` holds or `ms` pass.
template <typename Done>
bool waitFor(Done done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST_F(SingleInstanceTest, OnlyTheFirstCopyStartsUntilItEnds)
{
    {
        SingleInstance first(lock);
        ASSERT_TRUE(first.tryStart());
        SingleInstance second(lock);
        EXPECT_FALSE(second.tryStart());
    }
    SingleInstance afterwards(lock);
    EXPECT_TRUE(afterwards.tryStart());
}

// The tests run in a temporary folder of their own (TMPDIR), so the default lock is never that of an
// Avilog32 running on the machine: the first start here always starts.
TEST_F(SingleInstanceTest, TheDefaultLockIsTheTestsOwn)
{
    SingleInstance first;
    EXPECT_TRUE(first.tryStart()) << SingleInstance::defaultLockPath().toStdString();
}

TEST_F(SingleInstanceTest, ALaterStartAsksTheRunningCopyForItsWindowsAndEnds)
{
    SingleInstance running(lock);
    ASSERT_TRUE(running.tryStart());
    int requests = 0;
    QObject::connect(&running, &SingleInstance::showRequested, [&] { ++requests; });
    // Only this user may connect.
    EXPECT_EQ(QFile::permissions(socket)
                  & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    for (int start = 1; start <= 2; ++start) {
        SingleInstance later(lock);
        NoModalExpected guard;
        EXPECT_FALSE(later.startOrHandOver());
        EXPECT_EQ(requests, start);
    }
}

// A peer is only ever asked for the windows: whatever it sends is not read.
TEST_F(SingleInstanceTest, WhatAPeerSendsIsNotRead)
{
    SingleInstance running(lock);
    ASSERT_TRUE(running.tryStart());
    int requests = 0;
    QObject::connect(&running, &SingleInstance::showRequested, [&] { ++requests; });

    QLocalSocket peer;
    peer.connectToServer(socket);
    ASSERT_TRUE(waitFor([&] { return peer.state() == QLocalSocket::ConnectedState; }));
    peer.write(QByteArray("open /etc/passwd\nquit\n").repeated(1000));
    // The copy closes the connection without acting on any of it.
    EXPECT_TRUE(waitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(requests, 1);

    // The copy still answers the next start.
    SingleInstance later(lock);
    EXPECT_TRUE(later.askRunningCopyToShow());
    EXPECT_EQ(requests, 2);
}

// A running copy that cannot be reached: the later start says that Avilog32 runs, and ends.
TEST_F(SingleInstanceTest, ACopyThatCannotBeReachedIsSaidToBeRunning)
{
    const struct {
        const char* what;
        bool listening; // a socket that takes the connection and never answers
    } cases[] = {{"no socket", false}, {"no answer", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLockFile held(lock);
        ASSERT_TRUE(held.tryLock(0));
        QLocalServer silent;
        if (c.listening) {
            ASSERT_TRUE(silent.listen(socket));
        }

        SingleInstance later(lock);
        auto box = answerMessageBox();
        EXPECT_FALSE(later.startOrHandOver(300));
        EXPECT_TRUE(box->shown);
        EXPECT_EQ(box->title, "Avilog32");
        EXPECT_EQ(box->text, SingleInstance::alreadyRunningText());
        EXPECT_TRUE(box->text.startsWith("Avilog32 is already running"));
    }
}

// A socket left by a copy that crashed does not keep the next first copy from being reached.
TEST_F(SingleInstanceTest, TheFirstCopyReplacesASocketLeftBehind)
{
    {
        QFile leftover(socket);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    SingleInstance running(lock);
    ASSERT_TRUE(running.tryStart());
    SingleInstance later(lock);
    EXPECT_TRUE(later.askRunningCopyToShow());
}

// The socket is made aside and moved into place: while the copy runs its folder holds the lock and
// the socket only, and when it ends nothing of either is left.
TEST_F(SingleInstanceTest, TheSocketIsInPlaceOnlyWhileTheCopyRuns)
{
    const auto entries = [&] {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    {
        SingleInstance running(lock);
        ASSERT_TRUE(running.tryStart());
        EXPECT_EQ(entries(), QStringList({QFileInfo(lock).fileName(), QFileInfo(socket).fileName()}));
    }
    EXPECT_EQ(entries(), QStringList());
    SingleInstance later(lock);
    EXPECT_FALSE(later.askRunningCopyToShow(300));
}

// A folder whose path is too long for a local socket: the copy runs without one, and a later start
// finds it running but cannot reach it.
TEST_F(SingleInstanceTest, AFolderTooDeepForASocketStillStartsOneCopy)
{
    const QString deep = folder.path() + '/' + QString(120, u'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString deepLock = SingleInstance::lockPathIn(deep);
    SingleInstance running(deepLock);
    ASSERT_TRUE(running.tryStart());
    EXPECT_FALSE(QFile::exists(SingleInstance::socketPathFor(deepLock)));
    SingleInstance later(deepLock);
    EXPECT_FALSE(later.tryStart());
    EXPECT_FALSE(later.askRunningCopyToShow(300));
    EXPECT_EQ(QDir(deep).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(SingleInstanceTest, BringsEveryShownWindowToTheFront)
{
    QWidget main;
    main.setObjectName("Form1");
    QWidget birds;
    birds.setObjectName("Form4");
    QWidget hidden;
    main.show();
    birds.show();
    birds.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(waitFor([&] { return birds.isMinimized(); }, 2000));

    bringWindowsToFront(&main);

    EXPECT_FALSE(birds.isMinimized());
    EXPECT_TRUE(birds.isVisible());
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &main; }, 2000));
}

TEST_F(SingleInstanceTest, TheProgramStartedWhileACopyRunsBringsItForwardWithoutAWindowOfItsOwn)
{
    SingleInstance running(lock);
    ASSERT_TRUE(running.tryStart());
    int requests = 0;
    QObject::connect(&running, &SingleInstance::showRequested, [&] { ++requests; });

    QProcess program;
    program.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TMPDIR", folder.path()); // where it looks for the running copy
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(AVILOG32_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    // A copy that opened its windows, or a box, would run until it is closed.
    EXPECT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(requests, 1);
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
}
