#include "MaintenanceTestKit.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/maintenance/Pack.h"
#include "support/EngineErrorOf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using testsupport::TempDataFile;

namespace {

QStringList folderEntries(const QString& file)
{
    return QFileInfo(file).absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString failureOf(const QString& path)
{
    return testsupport::engineErrorOf([&] { maintenance::packDataFile(path); });
}

// A data file with records, half of whose site records (with their birds) were deleted.
class PackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mtest::fill(files, files.path(), 400, 6);
        files.exec(QStringLiteral("PRAGMA foreign_keys = ON; DELETE FROM SITLOG WHERE RECNO % 2 = 0"));
        before = mtest::records(files, files.path());
    }
    TempDataFile files{QStringLiteral("birds.mdb")};
    QStringList before;
};

} // namespace

TEST_F(PackTest, DeletedRowsGoAndEveryRecordStaysUnderTheSameName)
{
    ASSERT_EQ(mtest::count(files, files.path(), "BIRDS"), 200 * 6);
    const qint64 sizeBefore = QFileInfo(files.path()).size();
    std::vector<double> seen;

    maintenance::packDataFile(files.path(), [&](double fraction) { seen.push_back(fraction); });

    EXPECT_LT(QFileInfo(files.path()).size(), sizeBefore);
    EXPECT_EQ(mtest::records(files, files.path()), before);
    EXPECT_EQ(mtest::integrity(files, files.path()), QStringLiteral("ok"));
    // Nothing but the file itself: no "PACKED.MDB", no scratch file, no journal.
    EXPECT_EQ(folderEntries(files.path()), QStringList{QStringLiteral("birds.mdb")});
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
}

TEST_F(PackTest, ExistingPackedFileIsReportedAndLeavesBothFilesUntouched)
{
    const QString packed = files.filePath(QStringLiteral("PACKED.MDB"));
    {
        QFile file(packed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left from an earlier pack");
    }
    const QByteArray bytes = TempDataFile::bytes(files.path());

    const QString text = failureOf(files.path());

    EXPECT_TRUE(text.contains(QStringLiteral("PACKED.MDB"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("already exists"))) << text.toStdString();
    EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
    EXPECT_EQ(TempDataFile::bytes(packed), QByteArray("left from an earlier pack"));
}

TEST_F(PackTest, DamagedIndexIsRepairedBeforeThePackedCopyIsMade)
{
    // The index If1 now claims to hold field f2 while it holds f1: its entries no longer match.
    files.exec(QStringLiteral("PRAGMA writable_schema = ON; "
                              "UPDATE sqlite_master SET sql = 'CREATE INDEX SITLOG_If1 ON SITLOG (f2)' "
                              "WHERE name = 'SITLOG_If1'"));
    ASSERT_NE(mtest::integrity(files, files.path()), QStringLiteral("ok"));

    maintenance::packDataFile(files.path());

    EXPECT_EQ(mtest::integrity(files, files.path()), QStringLiteral("ok"));
    EXPECT_EQ(mtest::records(files, files.path()), before);
    EXPECT_EQ(folderEntries(files.path()), QStringList{QStringLiteral("birds.mdb")});
}

TEST_F(PackTest, LinkedNameIsFollowedAndTheLinkStays)
{
    const QString link = files.filePath(QStringLiteral("link.mdb"));
    ASSERT_TRUE(QFile::link(files.path(), link));

    maintenance::packDataFile(link);

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(mtest::records(files, link), before);
    EXPECT_EQ(mtest::integrity(files, files.path()), QStringLiteral("ok"));
}

TEST_F(PackTest, WorkStoppedAtAnyStepLeavesTheFileAsItWas)
{
    const QByteArray bytes = TempDataFile::bytes(files.path());
    // Within the compact, within the full check of the packed copy, and at its end.
    for (const double stopAt : {0.1, 0.5, 0.99}) {
        SCOPED_TRACE(stopAt);
        bool stopped = false;
        EXPECT_THROW(maintenance::packDataFile(files.path(),
                                               [&](double fraction) {
                                                   if (fraction >= stopAt && !stopped) {
                                                       stopped = true;
                                                       throw engine::EngineError(QStringLiteral("Stopped."));
                                                   }
                                               }),
                     engine::EngineError);
        EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
        EXPECT_EQ(folderEntries(files.path()), QStringList{QStringLiteral("birds.mdb")});
    }
}

// Files the pack refuses: each is reported and stays as it was.
TEST(PackRefusals, AreReportedAndChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(TempDataFile&)> prepare;
        const char* expected; // a part of the sentence
    };
    const Case cases[] = {
        {"not a database",
         [](TempDataFile& f) {
             QFile file(f.path());
             file.open(QIODevice::WriteOnly | QIODevice::Truncate);
             file.write(QByteArray(4096, 'x'));
         },
         "not an Avilog32"},
        {"another program's database",
         [](TempDataFile& f) {
             QFile::remove(f.path());
             f.exec(QStringLiteral("CREATE TABLE t (x)"));
         },
         "another program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFile files(QStringLiteral("x.mdb"));
        c.prepare(files);
        const QByteArray bytes = TempDataFile::bytes(files.path());
        const QString text = failureOf(files.path());
        EXPECT_TRUE(text.contains(QLatin1String(c.expected))) << text.toStdString();
        EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
        EXPECT_EQ(folderEntries(files.path()), QStringList{QStringLiteral("x.mdb")});
    }
}

TEST(PackRefusals, FileOpenInTheProgramIsRefused)
{
    TempDataFile files(QStringLiteral("open.mdb"));
    mtest::fill(files, files.path(), 20, 2);
    auto db = engine::OpenDatabase(files.path());
    const QByteArray bytes = TempDataFile::bytes(files.path());

    const QString text = failureOf(files.path());

    EXPECT_TRUE(text.contains(QStringLiteral("is open"))) << text.toStdString();
    EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
    db->Close();
}

TEST(PackRefusals, MissingFileIsReported)
{
    TempDataFile files(QStringLiteral("here.mdb"));
    const QString text = failureOf(files.filePath(QStringLiteral("gone.mdb")));
    EXPECT_TRUE(text.contains(QStringLiteral("does not exist"))) << text.toStdString();
    EXPECT_EQ(folderEntries(files.path()), QStringList{QStringLiteral("here.mdb")});
}

namespace {

// Another program that changes the file when told. Forked before the pack starts, it waits for a
// byte on a pipe, then changes site record 1 the way a quick command-line tool does (its own
// connection, no waiting for a lock) and answers '1' when the change was committed, '0' when it was
// refused.
class OtherWriter {
public:
    explicit OtherWriter(const QString& file)
    {
        if (::pipe(m_ask) != 0 || ::pipe(m_answer) != 0)
            throw std::runtime_error("no pipe");
        m_child = ::fork();
        if (m_child == 0) {
            // Each side keeps only its own ends, so that the child sees the end of its questions.
            ::close(m_ask[1]);
            ::close(m_answer[0]);
            serve(file);
        }
        ::close(m_ask[0]);
        ::close(m_answer[1]);
    }
    ~OtherWriter()
    {
        ::close(m_ask[1]); // the child ends when its pipe closes
        int status = 0;
        ::waitpid(m_child, &status, 0);
        ::close(m_answer[0]);
    }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    // Writes `text` into field f1 of site record 1; true when the change was committed.
    bool write(char text)
    {
        char answer = '?';
        if (::write(m_ask[1], &text, 1) != 1 || ::read(m_answer[0], &answer, 1) != 1)
            ADD_FAILURE() << "the writer did not answer";
        return answer == '1';
    }

private:
    [[noreturn]] void serve(const QString& file)
    {
        char text = 0;
        while (::read(m_ask[0], &text, 1) == 1) {
            char answer = '0';
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
                db.setDatabaseName(file);
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                if (db.open()) {
                    QSqlQuery query(db);
                    if (query.exec(QStringLiteral("UPDATE SITLOG SET f1 = 'changed %1' WHERE RECNO = 1")
                                       .arg(QLatin1Char(text)))
                        && query.numRowsAffected() == 1)
                        answer = '1';
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("writer"));
            if (::write(m_answer[1], &answer, 1) != 1)
                break;
        }
        ::_exit(0);
    }

    int m_ask[2] = {-1, -1};
    int m_answer[2] = {-1, -1};
    pid_t m_child = -1;
};

} // namespace

// A change another program commits while pack runs is never lost: until the packed copy has taken
// the file's place, the other program's change is refused ("busy"); afterwards it goes into the
// packed file.
TEST_F(PackTest, AChangeAnotherProgramTriesDuringThePackIsRefusedNotLost)
{
    // Within the compact, within the full check of the copy, just before the copy takes the file's
    // place, and once it has.
    for (const double at : {0.0, 0.1, 0.5, 0.99, 1.0}) {
        SCOPED_TRACE(at);
        OtherWriter writer(files.path());
        const char text = char('a' + int(at * 10));
        std::optional<bool> committed;
        maintenance::packDataFile(files.path(), [&](double fraction) {
            if (fraction >= at && !committed)
                committed = writer.write(text);
        });
        ASSERT_TRUE(committed.has_value());
        EXPECT_EQ(*committed, at >= 1.0) << "a change during the pack was committed";
        const QString f1 = files.scalar(QStringLiteral("SELECT f1 FROM SITLOG WHERE RECNO = 1")).toString();
        if (*committed)
            EXPECT_EQ(f1, QStringLiteral("changed %1").arg(QLatin1Char(text))) << "a committed change was lost";
        else
            EXPECT_NE(f1, QStringLiteral("changed %1").arg(QLatin1Char(text)));
        EXPECT_EQ(mtest::integrity(files, files.path()), QStringLiteral("ok"));
        EXPECT_EQ(folderEntries(files.path()), QStringList{QStringLiteral("birds.mdb")});

        // Once the pack has ended, the other program writes again.
        EXPECT_TRUE(writer.write('z'));
        EXPECT_EQ(files.scalar(QStringLiteral("SELECT f1 FROM SITLOG WHERE RECNO = 1")).toString(),
                  QStringLiteral("changed z"));
    }
}

// A damaged file is repaired and then compacted: from the first compact until the packed copy has
// taken the file's place, through the repair, no change of another program gets in.
TEST_F(PackTest, AChangeAnotherProgramTriesWhilePackRepairsIsRefusedNotLost)
{
    // An index page overwritten after its header: the compact cannot copy the index, and the repair
    // rebuilds it.
    const int page =
        files.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'BIRDS_If0'")).toInt();
    const int pageSize = files.scalar(QStringLiteral("PRAGMA page_size")).toInt();
    {
        QFile file(files.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(page - 1) * pageSize + 8));
        file.write(QByteArray(pageSize - 8, 'Z'));
    }
    OtherWriter writer(files.path());
    int tries = 0;
    int committed = 0;
    const maintenance::PackResult result = maintenance::packDataFile(files.path(), [&](double fraction) {
        if (fraction < 1.0) {
            ++tries;
            committed += writer.write('r') ? 1 : 0;
        }
    });
    ASSERT_TRUE(result.repaired);
    EXPECT_GT(tries, 2) << "both compacts, before and after the repair, were tried";
    EXPECT_EQ(committed, 0) << "a change during the pack was committed";
    EXPECT_EQ(mtest::integrity(files, files.path()), QStringLiteral("ok"));
    EXPECT_EQ(mtest::records(files, files.path()), before);
    EXPECT_EQ(folderEntries(files.path()), QStringList{QStringLiteral("birds.mdb")});

    EXPECT_TRUE(writer.write('z'));
    EXPECT_EQ(files.scalar(QStringLiteral("SELECT f1 FROM SITLOG WHERE RECNO = 1")).toString(),
              QStringLiteral("changed z"));
}

// A program in the middle of writing when pack starts: pack refuses at once, says the file is in
// use, and leaves no PACKED.MDB behind to block the next pack.
TEST_F(PackTest, FileAnotherProgramIsWritingIsInUseAndTheNextPackWorks)
{
    const QByteArray bytes = TempDataFile::bytes(files.path());
    {
        TempDataFile::PlainLock writing(files.path(), TempDataFile::PlainLock::Hold::Writing);
        EXPECT_EQ(failureOf(files.path()),
                  QStringLiteral("The data file \"%1\" is in use by another program: try again when it is free.")
                      .arg(QDir::toNativeSeparators(files.path())));
        EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
        EXPECT_EQ(folderEntries(files.path()), QStringList{QStringLiteral("birds.mdb")});
    }
    maintenance::packDataFile(files.path());
    EXPECT_EQ(mtest::records(files, files.path()), before);
    EXPECT_LT(QFileInfo(files.path()).size(), bytes.size());
}

// A file called PACKED.MDB is packed like any other, under a name of its own meanwhile.
TEST_F(PackTest, FileCalledPackedMdbIsPacked)
{
    const QString named = files.filePath(QStringLiteral("PACKED.MDB"));
    ASSERT_TRUE(QFile::rename(files.path(), named));
    const qint64 size = QFileInfo(named).size();

    maintenance::packDataFile(named);

    EXPECT_LT(QFileInfo(named).size(), size);
    EXPECT_EQ(mtest::records(files, named), before);
    EXPECT_EQ(folderEntries(named), QStringList{QStringLiteral("PACKED.MDB")});
}
