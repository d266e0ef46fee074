/*
 * Tests the two CSV exports of a data file. exportJoinedRecords writes one row for each bird
 * record with its site's fields, plus one row for a site with no birds. exportRecordset writes an
 * open recordset. The fixture builds a fresh data file in a temporary folder for each test. The
 * tests check the header and the rows. A cancel from the progress callback, or a write that runs
 * out of disk at any point, must leave the old destination untouched with nothing beside it. A
 * full or read-only disk must give one exact sentence.
 */
#include "core/csv/Csv.h"
#include "core/data/Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/Recordset.h"
#include "core/exchange/CsvExport.h"
#include "support/DiskLimit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using exchange::ExportOutcome;

// What a file of Qt buffers before it writes.
constexpr qint64 kFileBuffer = 16 * 1024;

namespace {

// Builds a data file for each test with two sites and three bird records, all linked to the first
// site. TearDown closes the database that SetUp opened.
class CsvExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("log.mdb"));
        schema::createDataFile(m_path);
        m_db = engine::OpenDatabase(m_path);
        m_db->Execute(QStringLiteral("INSERT INTO SITLOG (F0, F1) VALUES ('05/17/19', 'Pond, east side')"));
        m_db->Execute(QStringLiteral("INSERT INTO SITLOG (F0, F1) VALUES ('05/18/19', 'No birds here')"));
        // The cross join with a three-row table repeats site 1 three times. This gives three BIRDS
        // rows, each named 'Bird 1' with F4 = 1, since RECNO here is always the site's.
        m_db->Execute(QStringLiteral(
            "INSERT INTO BIRDS (LINK, F0, F1, F4) SELECT 1, 'Bird ' || RECNO, 'Genus species', RECNO FROM SITLOG, "
            "(SELECT 1 AS K UNION SELECT 2 UNION SELECT 3) AS T WHERE SITLOG.RECNO = 1"));
    }
    void TearDown() override
    {
        // An ASSERT that fails in SetUp returns before m_db is set, so it may still be empty here.
        if (m_db)
            m_db->Close();
    }

    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty array, so a missing file compares as
        // empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<engine::Database> m_db;
};

TEST_F(CsvExportTest, JoinedRecordsGiveOneRowPerBirdAndOneForASiteWithout)
{
    const QString out = m_dir.filePath(QStringLiteral("all.csv"));
    QStringList site{"Date", "Place"};
    const ExportOutcome outcome = exchange::exportJoinedRecords(*m_db, site, {"English", "Latin", "", "", "Number"},
                                                                out);
    // Three birds on the first site plus one row for the birdless second site make 3 + 1 = 4 rows.
    ASSERT_EQ(outcome.state, ExportOutcome::State::Done) << outcome.error.toStdString();
    EXPECT_EQ(outcome.rows, 4);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    csv::Reader reader(&file);
    QStringList row;
    ASSERT_TRUE(reader.readRow(row));
    // Only two site names are given, so the next site column gets the header f1-2. The bird names
    // begin at column 9.
    EXPECT_EQ(row.mid(0, 3), (QStringList{"Date", "Place", "f1-2"}));
    EXPECT_EQ(row.mid(9, 2), (QStringList{"English", "Latin"}));
    EXPECT_EQ(row.size(), 15);
    QList<QStringList> rows;
    while (reader.readRow(row))
        rows << row;
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).at(1), QStringLiteral("Pond, east side"));
    // Column 13 is the fifth bird slot, Number, at 9 + 4. It holds F4, which is 1 for every bird
    // here.
    EXPECT_EQ(rows.at(0).at(13), QStringLiteral("1"));
    EXPECT_EQ(rows.at(3).at(1), QStringLiteral("No birds here"));
    // The site without birds comes last, and its bird columns are empty.
    EXPECT_EQ(rows.at(3).at(9), QString());
}

// Stopped part way, by the user or by a full disk, an export leaves the destination as it was
// and no temporary file beside it.
TEST_F(CsvExportTest, CancelPartWayLeavesTheOldFileAndNoOther)
{
    // Seven self-joins of the three bird rows add 3^7 = 2187 rows. With 2190 in all, the
    // callback's total passes 2000 and it is called more than once.
    m_db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK, F0) SELECT 1, 'x' FROM BIRDS a, BIRDS b, BIRDS c, BIRDS d, "
                                 "BIRDS e, BIRDS f, BIRDS g"));
    const QString out = m_dir.filePath(QStringLiteral("report.csv"));
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old report");
    }
    auto rs = m_db->OpenRecordset(QStringLiteral("select F0, F4 from BIRDS order by RECNO"));
    // Puts the recordset on its next-to-last row, so the test can check afterwards that the export
    // left the cursor there.
    rs->MoveLast();
    rs->MovePrevious();
    const engine::Value current = rs->Fields(0);
    int calls = 0;
    const ExportOutcome outcome = exchange::exportRecordset(*rs, out, [&calls](qint64 done, qint64 total) {
        EXPECT_GT(total, 2000);
        EXPECT_LE(done, total);
        // The first call returns true and the second false. A false return asks the export to
        // stop, so it stops part way.
        return ++calls < 2;
    });
    EXPECT_EQ(outcome.state, ExportOutcome::State::Cancelled);
    EXPECT_EQ(bytes(out), QByteArray("the old report"));
    // Only report.csv matches report*, so no partial file was left beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("report*")}, QDir::Files), QStringList{"report.csv"});
    // The recordset is back on the row it was on before the export.
    EXPECT_EQ(rs->Fields(0).toText(), current.toText());
}

// However much room the disk has left, an export that says it is done left the whole file, and one
// that failed left the old file as it was and nothing beside it: the last buffered bytes, written
// only when the file is finished, are checked too.
TEST_F(CsvExportTest, AtEveryFillLevelTheFileIsWholeOrTheOldOneStays)
{
    // A site name starting with = is something a spreadsheet would run as a formula. The check
    // below expects it written with a leading apostrophe inside the quoted field.
    m_db->Execute(QStringLiteral("UPDATE SITLOG SET F1 = '=HYPERLINK(\"http://x\",\"y\")' WHERE RECNO = 1"));
    // Another 2187 Mallard rows carry the file well past 100 KB. That puts many 16 KB buffer
    // boundaries inside it.
    m_db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK, F0, F1, F5) SELECT 1, 'Mallard', 'Anas platyrhynchos', "
                                 "'seen well' FROM BIRDS a, BIRDS b, BIRDS c, BIRDS d, BIRDS e, BIRDS f, BIRDS g"));
    const QStringList site{"Date", "Place"};
    const QStringList bird{"English", "Latin"};
    // The joined records (Export to eBird's spreadsheet choice) and a query's report (Export CSV).
    auto report = m_db->OpenRecordset(QStringLiteral("select * from SITLOG, BIRDS where BIRDS.LINK = SITLOG.RECNO"));
    const struct {
        const char* what;
        std::function<ExportOutcome(const QString& path)> write;
    } exports[] = {
        {"joined records", [&](const QString& path) { return exchange::exportJoinedRecords(*m_db, site, bird, path); }},
        {"a query's report", [&](const QString& path) { return exchange::exportRecordset(*report, path); }},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.what);
        const QString full = m_dir.filePath(QStringLiteral("full.csv"));
        // An export with no disk limit gives the whole file, which every limited try is compared
        // against.
        ASSERT_EQ(e.write(full).state, ExportOutcome::State::Done);
        const QByteArray whole = bytes(full);
        ASSERT_GT(whole.size(), 100 * 1024); // past the file's buffer of 16 KB, many times
        // A site name that a spreadsheet would run is written as text.
        EXPECT_TRUE(whole.contains("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"")) << whole.left(300).toStdString();

        // 41 fill levels, and each boundary of the file's buffer with a byte either side.
        QList<qint64> rooms;
        // Level/40 of the whole size; for a file of 120000 bytes, level 10 gives 30000 bytes of
        // room.
        for (int level = 0; level <= 40; ++level)
            rooms << whole.size() * level / 40;
        // One byte short of the whole file, so only the file's last buffered write can fail.
        rooms << whole.size() - 1;
        // Each multiple of kFileBuffer, and a byte either side of it, up to the file's size.
        for (qint64 boundary = kFileBuffer; boundary < whole.size(); boundary += kFileBuffer)
            rooms << boundary - 1 << boundary << boundary + 1;
        const QString out = m_dir.filePath(QStringLiteral("out.csv"));
        const QByteArray old("the old export");
        for (const qint64 room : rooms) {
            SCOPED_TRACE(room);
            {
                // The old contents are written afresh before each try, so a failed try is checked
                // against a known file.
                QFile file(out);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(old);
            }
            ExportOutcome outcome;
            {
                // The limit object lives only in this block, so reading the result afterwards is
                // not limited.
                testsupport::DiskLimit limit(room);
                outcome = e.write(out);
            }
            // Room for the whole file must give Done and identical bytes. Any less room must give
            // Failed, the "Nothing was written" sentence and the old file.
            if (room >= whole.size()) {
                EXPECT_EQ(outcome.state, ExportOutcome::State::Done);
                EXPECT_EQ(bytes(out), whole);
            } else {
                EXPECT_EQ(outcome.state, ExportOutcome::State::Failed) << outcome.rows;
                EXPECT_TRUE(outcome.error.contains(QStringLiteral("Nothing was written")))
                    << outcome.error.toStdString();
                EXPECT_EQ(bytes(out), old);
            }
            // Hidden files are listed too, so a hidden temporary file left beside out.csv would
            // also fail this check.
            EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("out*")}, QDir::Files | QDir::Hidden),
                      QStringList{"out.csv"});
        }
    }
}

TEST_F(CsvExportTest, AFullDiskGivesASentenceAndNoFile)
{
    // A file system of 64 KB of its own; only where the test may mount one (as root).
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString small = m_dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    // Mounts a 64 KB tmpfs on the folder. The Unmount guard below unmounts it when the test ends,
    // whichever way it ends.
    if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", small}) != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{small};

    // Six self-joins of the three birds add 3^6 = 729 rows, each with a 200-character comment.
    // That is about 729 × 200 = 145800 bytes, more than the 64 KB file system holds.
    m_db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK, F0, F5) SELECT 1, 'x', ? FROM BIRDS a, BIRDS b, BIRDS c, "
                                 "BIRDS d, BIRDS e, BIRDS f"),
                  {engine::Value(QString(200, QLatin1Char('n')))});
    auto rs = m_db->OpenRecordset(QStringLiteral("select F0, F5 from BIRDS"));
    const QString out = small + QStringLiteral("/big.csv");
    const ExportOutcome outcome = exchange::exportRecordset(*rs, out);
    EXPECT_EQ(outcome.state, ExportOutcome::State::Failed);
    EXPECT_EQ(outcome.error, QDir::toNativeSeparators(out)
                                 + QStringLiteral(" could not be written: the disk is full. Nothing was written; "
                                                  "choose another folder, or free some space on the disk."));
    // Nothing at all is left on the small file system, not even a hidden file.
    EXPECT_TRUE(QDir(small).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A read-only folder: the same sentence, naming why.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", small}), 0);
    // The same recordset is exported again after the remount, so only the read-only folder
    // differs.
    const ExportOutcome readOnly = exchange::exportRecordset(*rs, out);
    EXPECT_EQ(readOnly.state, ExportOutcome::State::Failed);
    EXPECT_EQ(readOnly.error, QDir::toNativeSeparators(out)
                                  + QStringLiteral(" could not be written: the disk is read-only. Nothing was written; "
                                                   "choose another folder, or free some space on the disk."));
    EXPECT_FALSE(QFileInfo::exists(out));
}

} // namespace
