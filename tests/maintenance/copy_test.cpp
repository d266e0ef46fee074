#include "MaintenanceTestKit.h"
#include "core/engine/EngineError.h"
#include "core/maintenance/DataFileCopy.h"
#include "support/EngineErrorOf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using testsupport::TempDataFile;

namespace {

QStringList folderEntries(const QString& file)
{
    return QFileInfo(file).absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList schemaOf(const TempDataFile& files, const QString& file)
{
    QStringList lines;
    for (const QVariantList& row :
         files.queryFile(file, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                              "WHERE name NOT LIKE 'sqlite_%' ORDER BY name")))
        lines << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString() + QLatin1Char(' ')
                     + row.value(2).toString();
    return lines;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A configured data file with records, and the name of a new file beside it.
class CopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mtest::fill(files, files.path(), 50, 3);
        sourceBytes = TempDataFile::bytes(files.path());
    }
    TempDataFile files{QStringLiteral("birds.mdb")};
    const QString destination = files.filePath(QStringLiteral("fresh.mdb"));
    QByteArray sourceBytes;
};

} // namespace

TEST_F(CopyTest, NewFileKeepsTheSchemaAndWhatWasChosenButNoRecords)
{
    struct Case {
        bool keepConfiguration;
        bool keepQueries;
        qint64 settings;
        qint64 queries;
    };
    const Case cases[] = {{true, true, 3, 2}, {false, false, 0, 0}, {true, false, 3, 0}, {false, true, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "configuration " << c.keepConfiguration << ", queries " << c.keepQueries);
        QFile::remove(destination);

        maintenance::copyDataFile(files.path(), destination, {c.keepConfiguration, c.keepQueries});

        EXPECT_EQ(mtest::count(files, destination, "SITLOG"), 0);
        EXPECT_EQ(mtest::count(files, destination, "BIRDS"), 0);
        EXPECT_EQ(mtest::count(files, destination, "VARS"), c.settings);
        EXPECT_EQ(mtest::count(files, destination, "QUERY"), c.queries);
        if (c.keepConfiguration) {
            EXPECT_EQ(files.queryFile(destination, QStringLiteral("SELECT VAR, VAL FROM VARS ORDER BY RECNO")),
                      files.query(QStringLiteral("SELECT VAR, VAL FROM VARS ORDER BY RECNO")));
        }
        if (c.keepQueries) {
            EXPECT_EQ(files.queryFile(destination, QStringLiteral("SELECT NAME, SQL FROM QUERY ORDER BY RECNO")),
                      files.query(QStringLiteral("SELECT NAME, SQL FROM QUERY ORDER BY RECNO")));
        }
        EXPECT_EQ(schemaOf(files, destination), schemaOf(files, files.path()));
        EXPECT_EQ(files.queryFile(destination, QStringLiteral("PRAGMA foreign_key_list(BIRDS)")).size(), 1);
        EXPECT_EQ(mtest::integrity(files, destination), QStringLiteral("ok"));
        EXPECT_EQ(TempDataFile::bytes(files.path()), sourceBytes);
        EXPECT_EQ(folderEntries(destination), (QStringList{QStringLiteral("birds.mdb"), QStringLiteral("fresh.mdb")}));
    }
}

TEST_F(CopyTest, StaleScratchFileFromAnEarlierFailureDoesNotStopTheCopy)
{
    // A broken "~temp.mdb" and a journal beside it, as a failed copy may leave them.
    writeFile(maintenance::copyScratchPath(destination), QByteArray(3000, '\x07'));
    writeFile(maintenance::copyScratchPath(destination) + QStringLiteral("-journal"), QByteArray(1024, '\x01'));

    maintenance::copyDataFile(files.path(), destination, {});

    EXPECT_EQ(mtest::count(files, destination, "VARS"), 3);
    EXPECT_EQ(mtest::integrity(files, destination), QStringLiteral("ok"));
    EXPECT_EQ(folderEntries(destination), (QStringList{QStringLiteral("birds.mdb"), QStringLiteral("fresh.mdb")}));
}

TEST_F(CopyTest, SourceCalledLikeTheScratchFileIsNeverDeleted)
{
    const QString source = maintenance::copyScratchPath(destination);
    ASSERT_TRUE(QFile::rename(files.path(), source));

    maintenance::copyDataFile(source, destination, {});

    EXPECT_EQ(TempDataFile::bytes(source), sourceBytes);
    EXPECT_EQ(mtest::count(files, destination, "QUERY"), 2);
    EXPECT_EQ(folderEntries(destination), (QStringList{QStringLiteral("fresh.mdb"), QStringLiteral("~temp.mdb")}));
}

TEST_F(CopyTest, ExistingDestinationIsNeverOverwritten)
{
    writeFile(destination, "mine");

    EXPECT_THROW(maintenance::copyDataFile(files.path(), destination, {}), engine::EngineError);

    EXPECT_EQ(TempDataFile::bytes(destination), QByteArray("mine"));
}

TEST_F(CopyTest, FailureLeavesNoNewFileAndNoScratchFile)
{
    const QString notData = files.filePath(QStringLiteral("notes.mdb"));
    writeFile(notData, QByteArray(5000, 'n'));
    EXPECT_THROW(maintenance::copyDataFile(notData, destination, {}), engine::EngineError);

    // Stopped after the records were deleted from the scratch copy.
    EXPECT_THROW(maintenance::copyDataFile(files.path(), destination, {},
                                           [](double fraction) {
                                               if (fraction >= 0.9)
                                                   throw engine::EngineError(QStringLiteral("Stopped."));
                                           }),
                 engine::EngineError);

    EXPECT_EQ(folderEntries(destination), (QStringList{QStringLiteral("birds.mdb"), QStringLiteral("notes.mdb")}));
    EXPECT_EQ(TempDataFile::bytes(files.path()), sourceBytes);
}

namespace {

// How a copy run in a child process ended.
enum class Ended { Finished, Killed };

// Runs the copy in a child process, which kills itself with SIGKILL at its `killAt`-th report of
// progress (never when killAt is 0), or is killed by this process after `killAfterMs` milliseconds
// (when not negative).
Ended copyInChild(const QString& source, const QString& destination, int killAt, int killAfterMs = -1)
{
    const pid_t child = ::fork();
    if (child == 0) {
        int reports = 0;
        try {
            maintenance::copyDataFile(source, destination, {}, [&](double) {
                if (++reports == killAt)
                    ::raise(SIGKILL);
            });
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    if (killAfterMs >= 0) {
        ::usleep(useconds_t(killAfterMs) * 1000);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return Ended::Killed;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy failed";
    return Ended::Finished;
}

// A source whose saved queries are large, so that writing the new file takes a while.
class StoppedCopy : public CopyTest {
protected:
    void SetUp() override
    {
        CopyTest::SetUp();
        files.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                           "INSERT INTO QUERY (NAME, SQL) SELECT 'long ' || i, 'select * from SITLOG where f1 = ''' || "
                           "hex(randomblob(60000)) || '''' FROM n"));
        queries = mtest::records(files, files.path()).filter(QRegularExpression(QStringLiteral("^(VARS|QUERY):")));
    }

    // After a stopped copy: the new name holds nothing or the whole new file, and nothing but the
    // scratch file (and its journal) is left beside it. Then the next copy works and leaves no
    // scratch file.
    void expectNothingHalfMade(Ended ended)
    {
        const QStringList left = folderEntries(destination);
        for (const QString& name : left) {
            EXPECT_TRUE(name == QLatin1String("birds.mdb") || name == QLatin1String("fresh.mdb")
                        || name.startsWith(QLatin1String("~temp.mdb")))
                << name.toStdString();
        }
        if (QFileInfo::exists(destination)) {
            EXPECT_EQ(mtest::integrity(files, destination), QStringLiteral("ok"));
            EXPECT_EQ(mtest::records(files, destination), queries);
            EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("-journal")));
            QFile::remove(destination);
        } else {
            EXPECT_EQ(ended, Ended::Killed) << "a finished copy made no file";
        }
        EXPECT_EQ(TempDataFile::bytes(files.path()), sourceBytes);

        maintenance::copyDataFile(files.path(), destination, {});
        EXPECT_EQ(mtest::records(files, destination), queries);
        EXPECT_EQ(folderEntries(destination), (QStringList{QStringLiteral("birds.mdb"), QStringLiteral("fresh.mdb")}));
        QFile::remove(destination);
    }

    QStringList queries; // what the new file must hold: the settings rows and the saved queries
};

} // namespace

// Killed at each of its reports of progress, from the first to the last, the copy never leaves a
// part of a file under the new name.
TEST_F(StoppedCopy, KilledAtEveryStepLeavesTheNewFileWholeOrAbsent)
{
    sourceBytes = TempDataFile::bytes(files.path());
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE(killAt);
        const Ended ended = copyInChild(files.path(), destination, killAt);
        expectNothingHalfMade(ended);
        if (ended == Ended::Finished || killAt > 500)
            break;
    }
}

// Killed from outside at moments spread over the time an undisturbed copy takes (as the crash test
// does, seeded so that a failure can be run again).
TEST_F(StoppedCopy, KilledAtRandomMomentsLeavesTheNewFileWholeOrAbsent)
{
    sourceBytes = TempDataFile::bytes(files.path());
    QElapsedTimer timer;
    timer.start();
    maintenance::copyDataFile(files.path(), destination, {});
    const int undisturbedMs = int(std::max<qint64>(timer.elapsed(), 5));
    QFile::remove(destination);

    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> moment(0, undisturbedMs * 11 / 10);
    for (int run = 0; run < 12; ++run) {
        const int after = moment(random);
        SCOPED_TRACE(testing::Message() << "run " << run << ", killed after " << after << " ms");
        expectNothingHalfMade(copyInChild(files.path(), destination, 0, after));
    }
}

// A new file is only made in a folder that takes new files; the sentence names that folder, and
// a source that cannot be copied is named as the source.
TEST_F(CopyTest, SentencesNameTheFileOrFolderAtFault)
{
    const QString folder = files.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    const QString inLocked = QDir(folder).filePath(QStringLiteral("new.mdb"));
    EXPECT_EQ(
        testsupport::engineErrorOf([&] { maintenance::copyDataFile(files.path(), inLocked, {}); }),
        QStringLiteral("The folder \"%1\" is read-only: nothing was changed.").arg(QDir::toNativeSeparators(folder)));
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString missing = files.filePath(QStringLiteral("gone.mdb"));
    EXPECT_EQ(testsupport::engineErrorOf([&] { maintenance::copyDataFile(missing, destination, {}); }),
              QStringLiteral("The file \"%1\" does not exist.").arg(QDir::toNativeSeparators(missing)));
    EXPECT_FALSE(QFileInfo::exists(destination));
}

// A disk that takes no more where the new file is written: the sentence names the file being
// written, in the new file's folder, not the source. The disk takes no more for a child process by
// a limit on the size of the files it writes.
TEST_F(StoppedCopy, DiskThatTakesNoMoreNamesTheFileBeingWritten)
{
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200 * 1024 + 100, 200 * 1024 + 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString text = QStringLiteral("copied");
        try {
            maintenance::copyDataFile(files.path(), destination, {});
        } catch (const engine::EngineError& error) {
            text = error.text();
        }
        const QByteArray bytes = text.toUtf8();
        (void)!::write(answer[1], bytes.constData(), bytes.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    QByteArray bytes;
    char buffer[512];
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(answer[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const QString scratch = maintenance::copyScratchPath(destination);
    EXPECT_EQ(QString::fromUtf8(bytes), QStringLiteral("The file \"%1\" could not be read or written (disk error).")
                                            .arg(QDir::toNativeSeparators(scratch)));
    EXPECT_EQ(folderEntries(destination), QStringList{QStringLiteral("birds.mdb")});
}
