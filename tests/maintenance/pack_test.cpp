#include "MaintenanceTestKit.h"
#include "support/EngineErrorOf.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "maintenance/Pack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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
