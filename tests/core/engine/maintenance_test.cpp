#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "support/EngineErrorOf.h"
#include "support/TempDataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using engine::EngineError;
using engine::Value;
using testsupport::engineErrorOf;

namespace {

// A data file with enough site and bird records to fill several pages of each index, half of them
// deleted again.
class Maintenance : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_file.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                    "INSERT INTO SITLOG (f0, f1) SELECT printf('%02d/01/97', i % 28 + 1), 'site ' || i FROM n;"
                    "INSERT INTO BIRDS (LINK, f0, f4) SELECT RECNO, 'bird of ' || f1, RECNO FROM SITLOG;"
                    "DELETE FROM BIRDS WHERE LINK > 300;" // plain SQL does not cascade
                    "DELETE FROM SITLOG WHERE RECNO > 300");
    }

    // The problems SQLite's own check finds, through plain SQL.
    QStringList problems(const QString& file) const
    {
        QStringList found;
        for (const QVariantList& row : m_file.queryFile(file, QStringLiteral("PRAGMA integrity_check")))
            found << row.value(0).toString();
        return found;
    }

    // Overwrites the first page of the named table or index with garbage, after its page header.
    void damagePage(const QString& name, int from) const
    {
        const int page =
            m_file.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {name}).toInt();
        const int pageSize = m_file.scalar(QStringLiteral("PRAGMA page_size")).toInt();
        ASSERT_GT(page, 1);
        QFile file(m_file.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(page - 1) * pageSize + from));
        file.write(QByteArray(pageSize - from, 'Z'));
    }

    testsupport::TempDataFile m_file;
};

TEST_F(Maintenance, CompactWritesACopyWithEveryRowAndTheNumberingKept)
{
    const QString copy = m_file.filePath(QStringLiteral("packed.mdb"));
    engine::CompactDatabase(m_file.path(), copy);
    EXPECT_EQ(m_file.queryFile(copy, "SELECT count(*), max(RECNO) FROM SITLOG"), (QList<QVariantList>{{300, 300}}));
    EXPECT_EQ(m_file.queryFile(copy, "SELECT count(*) FROM BIRDS"), (QList<QVariantList>{{300}}));
    EXPECT_LT(QFile(copy).size(), QFile(m_file.path()).size()); // the deleted rows' pages are gone

    // The copy is a data file of ours, and RECNO goes on after the highest ever given.
    auto db = engine::OpenDatabase(copy);
    db->Execute(QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('new')"));
    auto rs = db->OpenRecordset(QStringLiteral("select * from SITLOG where f0 = 'new'"));
    EXPECT_EQ(rs->Fields(QStringLiteral("RECNO")).toInteger(), 601);
}

TEST_F(Maintenance, CompactRefusesAnExistingDestinationAndAnOpenSource)
{
    const QString existing = m_file.filePath(QStringLiteral("existing.mdb"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    EXPECT_EQ(engineErrorOf([&] { engine::CompactDatabase(m_file.path(), existing); }),
              QStringLiteral("The file \"%1\" already exists.").arg(existing));
    EXPECT_EQ(testsupport::TempDataFile::bytes(existing), QByteArray("keep me"));

    const QString copy = m_file.filePath(QStringLiteral("copy.mdb"));
    {
        auto db = engine::OpenDatabase(m_file.path());
        EXPECT_EQ(engineErrorOf([&] { engine::CompactDatabase(m_file.path(), copy); }),
                  QStringLiteral("The file \"%1\" is open: close it before compacting it.").arg(m_file.path()));
        db->Close();
    }
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_THROW(engine::CompactDatabase(existing, copy), EngineError); // not a data file
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(Maintenance, RepairLeavesAHealthyFileAlone)
{
    const QByteArray before = testsupport::TempDataFile::bytes(m_file.path());
    engine::RepairDatabase(m_file.path());
    EXPECT_EQ(testsupport::TempDataFile::bytes(m_file.path()), before);
    EXPECT_EQ(QDir(QFileInfo(m_file.path()).absolutePath()).entryList(QDir::Files), QStringList{"test.mdb"});
}

TEST_F(Maintenance, RepairRebuildsAnIndexThatNoLongerMatchesItsTable)
{
    // The index on f1 is left behind while f1 changes: SQLite's check then misses rows in it.
    m_file.exec("PRAGMA writable_schema = ON;"
                "UPDATE sqlite_master SET sql = 'CREATE INDEX SITLOG_If1 ON SITLOG (f2)' WHERE name = 'SITLOG_If1'");
    m_file.exec("UPDATE SITLOG SET f1 = 'renamed ' || RECNO");
    m_file.exec("PRAGMA writable_schema = ON;"
                "UPDATE sqlite_master SET sql = 'CREATE INDEX SITLOG_If1 ON SITLOG (f1)' WHERE name = 'SITLOG_If1'");
    ASSERT_NE(problems(m_file.path()), QStringList{"ok"});

    engine::RepairDatabase(m_file.path());
    EXPECT_EQ(problems(m_file.path()), QStringList{"ok"});
    EXPECT_EQ(m_file.count("SITLOG"), 300);
    auto db = engine::OpenDatabase(m_file.path());
    auto rs = db->OpenRecordset(QStringLiteral("SITLOG"));
    rs->SetIndex(QStringLiteral("If1"));
    rs->Seek(QStringLiteral("="), Value("renamed 77"));
    EXPECT_FALSE(rs->NoMatch());
}

TEST_F(Maintenance, RepairRebuildsIndexesWhosePagesAreDamaged)
{
    damagePage(QStringLiteral("SITLOG_If0"), 0);
    damagePage(QStringLiteral("BIRDS_If0"), 8);
    ASSERT_NE(problems(m_file.path()), QStringList{"ok"});

    engine::RepairDatabase(m_file.path());
    EXPECT_EQ(problems(m_file.path()), QStringList{"ok"});
    EXPECT_EQ(m_file.query("SELECT count(*), sum(RECNO) FROM SITLOG"), (QList<QVariantList>{{300, 300 * 301 / 2}}));
    EXPECT_EQ(m_file.query("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'BIRDS' ORDER BY name"),
              (QList<QVariantList>{{"BIRDS_ILINK"}, {"BIRDS_IRECNO"}, {"BIRDS_If0"}, {"BIRDS_If1"}, {"BIRDS_If2"}}));
    EXPECT_EQ(m_file.scalar("PRAGMA application_id").toInt(), engine::kApplicationId);
    EXPECT_EQ(m_file.scalar("SELECT seq FROM sqlite_sequence WHERE name = 'SITLOG'").toInt(), 600);
    EXPECT_EQ(QDir(QFileInfo(m_file.path()).absolutePath()).entryList(QDir::Files), QStringList{"test.mdb"});
    engine::OpenDatabase(m_file.path())->Close();
}

TEST_F(Maintenance, RepairReportsADamagedTableAndLeavesTheFileAsItWas)
{
    damagePage(QStringLiteral("SITLOG"), 8);
    const QByteArray before = testsupport::TempDataFile::bytes(m_file.path());
    const QString message = engineErrorOf([&] { engine::RepairDatabase(m_file.path()); });
    // In the user's words first; SQLite's own words about the page follow on a line of their own.
    const QStringList lines = message.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << message.toStdString();
    EXPECT_EQ(lines[0],
              QStringLiteral("The data file \"%1\" is damaged, and it could not be repaired. It was left as it "
                             "was; a copy made before the damage is the way back.")
                  .arg(m_file.path()));
    // SQLite's words name the page or the cell where its check stopped first.
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("Detail: "))) << message.toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("page"), Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_EQ(testsupport::TempDataFile::bytes(m_file.path()), before);
    EXPECT_EQ(QDir(QFileInfo(m_file.path()).absolutePath()).entryList(QDir::Files), QStringList{"test.mdb"});
}

} // namespace

// A program killed in the middle of a change leaves its journal beside the file. Compact and repair
// roll the unfinished change back and then do their work, as opening the file in the program does.
TEST_F(Maintenance, CompactAndRepairRollBackAChangeLeftUnfinished)
{
    const qint64 sitesBefore = m_file.scalar(QStringLiteral("SELECT count(*) FROM SITLOG")).toLongLong();
    for (const char* command : {"compact", "repair"}) {
        SCOPED_TRACE(command);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A change big enough to spill into the file itself, then gone without commit or rollback.
            auto db = engine::OpenDatabase(m_file.path());
            db->Execute(QStringLiteral("PRAGMA cache_size = 2"));
            db->BeginTrans();
            db->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                       "INSERT INTO SITLOG (f0, f1) SELECT '01/01/99', 'unfinished ' || i FROM n"));
            _exit(QFile::exists(m_file.path() + QStringLiteral("-journal")) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no journal was left behind";

        if (QLatin1String(command) == QLatin1String("compact")) {
            const QString copy = QDir(QFileInfo(m_file.path()).absolutePath()).filePath(QStringLiteral("packed.mdb"));
            engine::CompactDatabase(m_file.path(), copy);
            EXPECT_EQ(
                m_file.queryFile(copy, QStringLiteral("SELECT count(*) FROM SITLOG")).value(0).value(0).toLongLong(),
                sitesBefore);
            QFile::remove(copy);
        } else {
            engine::RepairDatabase(m_file.path());
        }
        EXPECT_EQ(m_file.scalar(QStringLiteral("SELECT count(*) FROM SITLOG")).toLongLong(), sitesBefore);
        EXPECT_EQ(problems(m_file.path()), QStringList{QStringLiteral("ok")});
    }
}
