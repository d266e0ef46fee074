/*
 * Tests importing one data file's site and bird records into another through
 * maintenance::importDataFile, in its plain path form and in the form that takes an App. Each test
 * builds its files with mtest::fill in a TempDataFile folder and snapshots the destination's
 * records or raw bytes. It then runs the import and compares afterwards. Overlapping keys, an
 * empty source, failures part of the way through, release of the App's handles, and refusal of the
 * destination given again as source are each checked. Any failure must leave the destination byte
 * for byte as it was.
 */
#include "MaintenanceTestKit.h"
#include "core/engine/EngineError.h"
#include "core/maintenance/DataFileImport.h"
#include "gui/App.h"
#include "maintenance/ImportWizard.h"
#include "support/EngineErrorOf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using testsupport::engineErrorOf;
using testsupport::TempDataFile;

namespace {

// True when every string of part appears somewhere in all. Order and repeats are ignored, and an
// empty part gives true.
bool contains(const QStringList& all, const QStringList& part)
{
    for (const QString& line : part) {
        if (!all.contains(line))
            return false;
    }
    return true;
}

} // namespace

TEST(ImportRecords, OverlappingKeysGiveEveryBirdTheNewKeyOfItsSite)
{
    TempDataFile files(QStringLiteral("log.mdb"));
    const QString source = files.filePath(QStringLiteral("old.mdb"));
    // The copy is taken before either file is filled, so both start from the same file and differ
    // only in what fill adds.
    QFile::copy(files.path(), source);
    mtest::fill(files, files.path(), 3, 2, QStringLiteral("d"));
    // The source's keys 1, 3, 4 and 5 overlap the destination's 1 to 3; site 4 has no birds.
    mtest::fill(files, source, 5, 3, QStringLiteral("s"));
    // With foreign keys on, deleting site 2 also removes its 3 birds. The source's 5 sites of 3
    // birds then leave 4 sites and 15 − 3 − 3 = 9 birds, the counts expected below.
    files.execFile(source, QStringLiteral("PRAGMA foreign_keys = ON; DELETE FROM SITLOG WHERE RECNO = 2; "
                                          "DELETE FROM BIRDS WHERE LINK = 4"));
    const QStringList destinationBefore = mtest::records(files, files.path());
    const QStringList sourceBefore = mtest::records(files, source);

    const engine::ImportCounts added = maintenance::importDataFile(files.path(), source);

    EXPECT_EQ(added.sites, 4);
    EXPECT_EQ(added.birds, 9);
    // The destination had 3 sites and 3 × 2 = 6 birds, so each total grows by exactly the reported
    // count.
    EXPECT_EQ(mtest::count(files, files.path(), "SITLOG"), 3 + 4);
    EXPECT_EQ(mtest::count(files, files.path(), "BIRDS"), 6 + 9);
    // The destination's own records are untouched, settings and queries are not imported, the
    // source is not changed.
    EXPECT_TRUE(contains(mtest::records(files, files.path()), destinationBefore));
    EXPECT_EQ(mtest::count(files, files.path(), "VARS"), 3);
    EXPECT_EQ(mtest::count(files, files.path(), "QUERY"), 2);
    EXPECT_EQ(mtest::records(files, source), sourceBefore);

    // Every imported site record has a new key above the destination's, with its fields.
    const auto sites = files.query(
        QStringLiteral("SELECT RECNO, f0, f1, f2, f8 FROM SITLOG WHERE f1 LIKE 's site %' ORDER BY RECNO"));
    ASSERT_EQ(sites.size(), 4);
    const QStringList expectedSites{QStringLiteral("s site 1"), QStringLiteral("s site 3"), QStringLiteral("s site 4"),
                                    QStringLiteral("s site 5")};
    for (int i = 0; i < sites.size(); ++i) {
        // Destination keys run from 1 to 3, so any imported site that kept the source's key 1 or 3
        // would fail here.
        EXPECT_GT(sites[i][0].toLongLong(), 3);
        EXPECT_EQ(sites[i][1].toString(), QStringLiteral("01/02/03"));
        EXPECT_EQ(sites[i][2].toString(), expectedSites[i]);
        // mid(7) drops the 7 characters of "s site ", so "s site 4" expects f8 to be "note 4".
        EXPECT_EQ(sites[i][4].toString(), QStringLiteral("note ") + expectedSites[i].mid(7));
    }
    // Every imported bird points to the imported copy of its own site, never to a destination
    // record that had the source's key; its fields come along.
    const auto birds = files.query(
        QStringLiteral("SELECT b.f0, s.f1, b.f1, b.f4, b.f5 FROM BIRDS b JOIN SITLOG s ON s.RECNO = b.LINK "
                       "WHERE b.f0 LIKE 's bird %' ORDER BY b.RECNO"));
    ASSERT_EQ(birds.size(), 9);
    for (const QVariantList& bird : birds) {
        const QString name = bird[0].toString(); // "s bird <old key>.<n>"
        // For "s bird 3.2", mid(7) gives "3.2" and section 0 gives "3", the old key of the site
        // whose imported copy the bird must now join.
        const QString oldKey = name.mid(7).section(QLatin1Char('.'), 0, 0);
        EXPECT_EQ(bird[1].toString(), QStringLiteral("s site ") + oldKey) << name.toStdString();
        EXPECT_EQ(bird[2].toString(), QStringLiteral("Latin"));
        // f4 holds the number after the dot in the bird's name, 2 for "s bird 3.2".
        EXPECT_EQ(bird[3].toDouble(), name.section(QLatin1Char('.'), 1).toDouble());
        EXPECT_EQ(bird[4].toString(), QStringLiteral("seen"));
    }
    // No source bird may join a destination site, which would happen if the overlapping keys 1 and
    // 3 had been kept.
    EXPECT_EQ(files
                  .scalar(QStringLiteral("SELECT count(*) FROM BIRDS b JOIN SITLOG s ON s.RECNO = b.LINK "
                                         "WHERE b.f0 LIKE 's bird %' AND s.f1 LIKE 'd site %'"))
                  .toInt(),
              0);
    EXPECT_EQ(mtest::integrity(files, files.path()), QStringLiteral("ok"));
}

TEST(ImportRecords, SourceWithoutSiteRecordsAddsNothing)
{
    TempDataFile files(QStringLiteral("log.mdb"));
    const QString source = files.filePath(QStringLiteral("empty.mdb"));
    // The copy is taken before the destination is filled, so the source has the tables but no site
    // records.
    QFile::copy(files.path(), source);
    mtest::fill(files, files.path(), 4, 1);
    const QStringList before = mtest::records(files, files.path());

    const engine::ImportCounts added = maintenance::importDataFile(files.path(), source);

    EXPECT_EQ(added.sites, 0);
    EXPECT_EQ(added.birds, 0);
    EXPECT_EQ(mtest::records(files, files.path()), before);
}

// A large source whose import fails part of the way: the destination keeps exactly what it had.
class FailedImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before filling, so both files start the same. 9000 sites of 2 birds put the
        // failing records deep inside the import.
        QFile::copy(files.path(), source);
        mtest::fill(files, files.path(), 10, 2, QStringLiteral("d"));
        mtest::fill(files, source, 9000, 2, QStringLiteral("s"));
    }
    TempDataFile files{QStringLiteral("log.mdb")};
    const QString source = files.filePath(QStringLiteral("old.mdb"));
};

TEST_F(FailedImport, LeavesTheDestinationExactlyAsItWas)
{
    struct Case {
        const char* name;
        const char* sourceChange; // made with the file's rules switched off
        bool stopByProgress;
        const char* expected; // a part of the sentence
    };
    const Case cases[] = {
        {"a site text too long, two thirds in",
         "UPDATE SITLOG SET f3 = '12345678901234567890123456789012345678901' WHERE RECNO = 6000", false,
         "longer than its 40 characters"},
        {"a bird number that is no number, near the end", "UPDATE BIRDS SET f4 = 'many' WHERE LINK = 8500", false,
         "takes a number"},
        {"stopped after the first part", nullptr, true, "Stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh copy, so one case's bad value does not carry into the next.
        const QString sourceCopy = files.filePath(QStringLiteral("case.mdb"));
        QFile::remove(sourceCopy);
        ASSERT_TRUE(QFile::copy(source, sourceCopy));
        // Check constraints are off only for this change, so the bad value can be stored for the
        // import to meet.
        if (c.sourceChange)
            files.execFile(sourceCopy,
                           QStringLiteral("PRAGMA ignore_check_constraints = ON; ") + QLatin1String(c.sourceChange));
        // Raw bytes are taken before the import and compared after it, so a rolled-back import
        // must leave not even one page changed.
        const QByteArray bytes = TempDataFile::bytes(files.path());
        int reports = 0;

        const QString text = engineErrorOf([&] {
            maintenance::importDataFile(files.path(), sourceCopy, [&](double) {
                // Only the first progress report throws; reports counts the calls, so later calls
                // pass.
                if (c.stopByProgress && ++reports == 1)
                    throw engine::EngineError(QStringLiteral("Stopped."));
            });
        });

        EXPECT_TRUE(text.contains(QLatin1String(c.expected))) << text.toStdString();
        EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
        EXPECT_FALSE(QFileInfo::exists(files.path() + QStringLiteral("-journal")));
        EXPECT_EQ(mtest::count(files, files.path(), "SITLOG"), 10);
    }
}

TEST_F(FailedImport, BorrowedHandlesAreClosedWhateverTheOutcome)
{
    // The App is set on the destination's folder. The App form of the import must leave DataDb and
    // RefDb empty whether it fails or succeeds.
    App app(QFileInfo(files.path()).absolutePath());
    const QString broken = files.filePath(QStringLiteral("broken.mdb"));
    QFile::copy(source, broken);
    files.execFile(broken,
                   QStringLiteral("PRAGMA ignore_check_constraints = ON; UPDATE BIRDS SET f4 = 'x' WHERE RECNO = 5"));

    EXPECT_THROW(maintenance::importDataFile(app, files.path(), broken), engine::EngineError);
    EXPECT_FALSE(app.DataDb);
    EXPECT_FALSE(app.RefDb);
    EXPECT_EQ(mtest::count(files, files.path(), "SITLOG"), 10);

    // After the failure, the good source still imports in full: 9000 sites and 2 × 9000 birds, on
    // top of the destination's 10 sites and 20 birds.
    const engine::ImportCounts added = maintenance::importDataFile(app, files.path(), source);
    EXPECT_EQ(added.sites, 9000);
    EXPECT_EQ(added.birds, 18000);
    EXPECT_FALSE(app.DataDb);
    EXPECT_FALSE(app.RefDb);
    EXPECT_EQ(app.AppState, ProgramState::Closed);
    EXPECT_EQ(mtest::count(files, files.path(), "BIRDS"), 20 + 18000);
}

// The destination given again as the source, by any path to it, is refused before it is opened.
TEST(ImportRecords, SameFileByAnyPathIsRefused)
{
    TempDataFile files(QStringLiteral("log.mdb"));
    mtest::fill(files, files.path(), 5, 2);
    const QString folder = QFileInfo(files.path()).absolutePath();
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(files.path(), files.filePath(QStringLiteral("link.mdb"))));
    // ::link makes a hard link and returns 0 on success. This gives a second name for the same
    // file that no tidying of the path can expose.
    ASSERT_EQ(::link(QFile::encodeName(files.path()).constData(),
                     QFile::encodeName(files.filePath(QStringLiteral("hard.mdb"))).constData()),
              0);
    const QStringList sources{files.path(), folder + QStringLiteral("/./log.mdb"),
                              folder + QStringLiteral("/sub/../log.mdb"), files.filePath(QStringLiteral("link.mdb")),
                              files.filePath(QStringLiteral("hard.mdb"))};
    const QByteArray bytes = TempDataFile::bytes(files.path());
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        const QString text = engineErrorOf([&] { maintenance::importDataFile(files.path(), source); });
        // Every spelling gets the exact same-file sentence, and the unchanged bytes show the
        // destination was never written.
        EXPECT_EQ(text, maintenance::sameFileText(files.path()));
        EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
    }
}
