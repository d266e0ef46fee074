/*
 * Tests opening, creating, closing and compacting data files through the engine, each in a
 * temporary directory or file from TempDataFile. Refused opens must leave the file's bytes
 * unchanged and leave no journal beside it. A closed Database must make each of its recordsets,
 * and any later call, throw EngineError with a fixed text. A file replaced under an open
 * connection must be reported on the next write. A transaction the disk cannot hold must leave the
 * old contents and no hot journal, and BulkCache must restore the cache size even when the file
 * closes inside its scope.
 */
#include "core/data/Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "support/DiskLimit.h"
#include "support/TempDataFile.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using engine::EngineError;
using engine::FileKind;
using engine::Value;

namespace {

// ASSERT_TRUE only returns from this helper, so on a failed open the caller goes on and the case
// fails later on its message or byte check; the QFile flushes and closes when it leaves scope,
// before the caller opens the path.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Files that OpenDatabase must refuse, each with the start of its message; none may be written to.
TEST(OpenDatabase, RefusesForeignFilesAndWritesNothing)
{
    // No file is made at this name; only its directory is used, and each case below makes its own
    // file in it.
    testsupport::TempDataFile dir(QStringLiteral("unused.mdb"), false);
    struct Case {
        const char* name;
        FileKind kind;
        std::function<void(const QString&)> make;
        const char* message; // with %1 for the quoted path
    };
    // Every builder runs in the same directory, so each case needs its own file name.
    const Case cases[] = {
        {"notes.txt", FileKind::DataFile,
         [](const QString& p) { writeFile(p, QByteArray("Birds seen at the lake\n").repeated(20)); },
         "The file \"%1\" is not an Avilog32 data file."},
        {"empty.mdb", FileKind::DataFile, [](const QString& p) { writeFile(p, QByteArray()); },
         "The file \"%1\" is not an Avilog32 data file."},
        {"other.db", FileKind::DataFile,
         [&](const QString& p) { dir.execFile(p, "CREATE TABLE SITLOG (x); INSERT INTO SITLOG VALUES (1)"); },
         "The file \"%1\" is a database of another program, not an Avilog32 data file."},
        {"partial.mdb", FileKind::DataFile,
         [&](const QString& p) {
             // The engine's own empty file carries the header marks, so this case is refused for
             // the missing BIRDS table, not as a foreign file.
             engine::CreateDatabase(p)->Close();
             dir.execFile(p, "CREATE TABLE SITLOG (RECNO INTEGER PRIMARY KEY AUTOINCREMENT, f0 TEXT)");
         },
         "The file \"%1\" is not a complete Avilog32 data file: it has no table BIRDS."},
        {"data-as-reference.mdb", FileKind::ReferenceFile, [](const QString& p) { schema::createDataFile(p); },
         "The file \"%1\" is not an Avilog32 reference file: it has no table BIRDS with fields ENGLISH and LATIN."},
        {"newer.mdb", FileKind::DataFile,
         [&](const QString& p) {
             // A complete data file with user_version set to 99, which the test takes as above
             // engine::kSchemaVersion, so the refusal is by version rather than by content.
             schema::createDataFile(p);
             dir.execFile(p, "PRAGMA user_version = 99");
         },
         "The file \"%1\" was made by a newer version of Avilog32 and cannot be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        c.make(path);
        // The bytes are read before the open, so any write by a refused open, even one to the
        // header, shows as a difference.
        const QByteArray before = testsupport::TempDataFile::bytes(path);
        try {
            engine::OpenDatabase(path, c.kind);
            FAIL() << "opened";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.text(), QString::fromLatin1(c.message).arg(path));
        }
        EXPECT_EQ(testsupport::TempDataFile::bytes(path), before);
        // A rollback journal beside the file would mean the refused open had begun a write.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    }

    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    // A plain SQLite open would create a missing file, so this also checks that nothing appears at
    // the path.
    try {
        engine::OpenDatabase(missing);
        FAIL() << "opened a missing file";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("The file \"%1\" does not exist.").arg(missing));
    }
    EXPECT_FALSE(QFile::exists(missing)); // never created
}

TEST(OpenDatabase, OpensDataAndReferenceFilesWithTheRelationEnforced)
{
    testsupport::TempDataFile file;
    auto db = engine::OpenDatabase(file.path());
    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(db->kind(), FileKind::DataFile);
    // The order of the names is part of the check.
    EXPECT_EQ(db->tableNames(), (QStringList{"SITLOG", "BIRDS", "VARS", "QUERY", "EBIRD_SITE", "EBIRD_BIRD"}));
    // No SITLOG record exists in the fresh file, so a BIRDS row linking to 42 breaks the relation
    // and must throw.
    EXPECT_THROW(db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK) VALUES (42)")), EngineError);

    // The reference file is built in the same directory, and its creating handle is closed before
    // the separate open below.
    const QString reference = file.filePath(QStringLiteral("BIRDS.XXX"));
    {
        auto made = engine::CreateDatabase(reference, FileKind::ReferenceFile);
        schema::createReferenceSchema(*made);
        made->Close();
    }
    auto ref = engine::OpenDatabase(reference, FileKind::ReferenceFile);
    // The names, then what the taxonomy says of each entry.
    EXPECT_EQ(ref->fieldNames(QStringLiteral("birds")), (QStringList{"RECNO", "ENGLISH", "LATIN", "CODE", "CATEGORY",
                                                                     "TAXON_ORDER", "REPORT_AS", "ORDER", "FAMILY"}));
    // The kinds are not interchangeable: a reference file asked for as a data file is refused.
    EXPECT_THROW(engine::OpenDatabase(reference, FileKind::DataFile), EngineError);
}

TEST(CreateDatabase, MarksANewFileAndNeverTouchesAnExistingOne)
{
    testsupport::TempDataFile dir(QStringLiteral("new.mdb"), false);
    auto db = engine::CreateDatabase(dir.path());
    EXPECT_TRUE(db->tableNames().isEmpty());
    db->Close();
    // The marks are read through plain SQL after Close, so they must already be on disk.
    EXPECT_EQ(dir.scalar("PRAGMA application_id").toInt(), engine::kApplicationId);
    EXPECT_EQ(dir.scalar("PRAGMA user_version").toInt(), engine::kSchemaVersion);

    // A second create on the same path must throw before it writes anything, so the bytes must
    // match afterwards.
    const QByteArray before = testsupport::TempDataFile::bytes(dir.path());
    try {
        engine::CreateDatabase(dir.path());
        FAIL() << "created over an existing file";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("The file \"%1\" already exists.").arg(dir.path()));
    }
    EXPECT_EQ(testsupport::TempDataFile::bytes(dir.path()), before);
}

TEST(CloseDatabase, EveryRecordsetOfTheFileFailsAfterwards)
{
    testsupport::TempDataFile file;
    file.exec("INSERT INTO SITLOG (f0) VALUES ('x')");
    auto db = engine::OpenDatabase(file.path());
    auto table = db->OpenRecordset(QStringLiteral("SITLOG"));
    // Three query shapes, a table name, a plain select and a select with an alias, so closing is
    // checked on each kind of recordset.
    auto dynaset = db->OpenRecordset(QStringLiteral("select * from SITLOG"));
    auto snapshot = db->OpenRecordset(QStringLiteral("select f0 as Name from SITLOG"));
    db->Close();
    EXPECT_FALSE(db->isOpen());
    const QString closed = QStringLiteral("The data file \"%1\" is closed.").arg(file.path());
    // Each of the four calls is tried on each recordset, and each must throw the same closed-file
    // text rather than answer from what it had read.
    for (engine::Recordset* rs : {table.get(), dynaset.get(), snapshot.get()}) {
        for (const std::function<void()>& call : std::initializer_list<std::function<void()>>{
                 [&] { rs->Fields(0); }, [&] { rs->MoveNext(); }, [&] { rs->RecordCount(); }, [&] { rs->Eof(); }}) {
            try {
                call();
                FAIL() << "a recordset of a closed file answered";
            } catch (const EngineError& e) {
                EXPECT_EQ(e.text(), closed);
            }
        }
    }
    // The Database itself must refuse both writes and new recordsets once closed.
    EXPECT_THROW(db->Execute(QStringLiteral("DELETE FROM SITLOG")), EngineError);
    EXPECT_THROW(db->OpenRecordset(QStringLiteral("SITLOG")), EngineError);
    // The file is really closed: it can be compacted at once.
    engine::CompactDatabase(file.path(), file.filePath(QStringLiteral("copy.mdb")));
}

TEST(OpenDatabase, AFileReplacedByAnotherProgramIsToldSoOnTheNextChange)
{
    // A pack in another program writes a new file and renames it over the open one.
    testsupport::TempDataFile file;
    auto db = engine::OpenDatabase(file.path());
    const QString packed = file.filePath(QStringLiteral("packed.mdb"));
    // Copy, remove, then rename: the path now names a different file, while the open connection
    // still holds the removed one.
    ASSERT_TRUE(QFile::copy(file.path(), packed));
    ASSERT_TRUE(QFile::remove(file.path()));
    ASSERT_TRUE(QFile::rename(packed, file.path()));
    try {
        db->Execute(QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('x')"));
        FAIL() << "a change was written to a file that is gone";
    } catch (const EngineError& e) {
        // Only the start of the text is fixed, and the message must not speak of a read-only file.
        EXPECT_TRUE(
            e.text().startsWith(QStringLiteral("Another program replaced the data file \"%1\"").arg(file.path())))
            << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(QStringLiteral("read-only"))) << e.text().toStdString();
    }
}

// A change that the disk cannot take fails as a whole, and the file on disk is whole again before the
// failure is told: no hot journal is left beside it, so a copy of the file alone (a backup taken
// while the program runs) holds what it held before.
TEST(Transaction, AChangeTheDiskCannotTakeLeavesTheFileWholeOnDisk)
{
    testsupport::TempDataFile file;
    // One site and 1000 birds whose f5 is 'seen', four characters; the backup check below expects
    // exactly these counts.
    file.exec("INSERT INTO SITLOG (f0) VALUES ('05/17/19'); "
              "INSERT INTO BIRDS (LINK, f0, f5) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
              "WHERE i < 1000) SELECT 1, 'Mallard ' || i, 'seen' FROM n");
    auto db = engine::OpenDatabase(file.path());
    // As the windows hold theirs: record sets open on the file, part way through.
    auto table = db->OpenRecordset(QStringLiteral("BIRDS"));
    // The recordsets are moved one row in, so reads are in progress on the connection when the
    // failing change runs.
    auto dynaset = db->OpenRecordset(QStringLiteral("select * from BIRDS order by f0"));
    table->MoveNext();
    dynaset->MoveNext();
    const qint64 size = QFileInfo(file.path()).size();
    try {
        // The limit sits 32 KiB above the current size, while rewriting f5 of 1000 rows to 200
        // characters and then doubling the rows needs about 400 KB, so the write must fail; the
        // limit is declared inside the try, so it ends before the checks below.
        testsupport::DiskLimit limit(size + 32 * 1024);
        // If a statement or the commit throws, the transaction leaves scope uncommitted during
        // unwinding.
        engine::Transaction transaction(*db);
        db->Execute(QStringLiteral("UPDATE BIRDS SET f5 = printf('%.200c', 'x')"));
        db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK, f0, f5) SELECT LINK, f0, f5 FROM BIRDS"));
        transaction.commit();
        FAIL() << "the disk took more than it has";
    } catch (const EngineError&) {
    }
    EXPECT_FALSE(QFileInfo::exists(file.path() + QStringLiteral("-journal")));
    const QString backup = file.filePath(QStringLiteral("backup.mdb"));
    // The copy is the file alone without any journal, as a backup taken while the program runs
    // would be.
    ASSERT_TRUE(QFile::copy(file.path(), backup));
    EXPECT_EQ(file.queryFile(backup, "PRAGMA integrity_check").value(0).value(0).toString(), QStringLiteral("ok"));
    // A count of 1000 and a longest f5 of 4 show that neither the update nor the insert reached
    // the file.
    EXPECT_EQ(file.queryFile(backup, "SELECT count(*), max(length(f5)) FROM BIRDS").value(0), (QVariantList{1000, 4}));
    // The program goes on with the file as it was.
    EXPECT_EQ(db->sqliteValue(QStringLiteral("SELECT count(*) FROM BIRDS")).toInteger(), 1000);
}

TEST(BulkCache, TheFilesOwnCacheComesBackAfterwardsEvenWhenTheFileWasClosed)
{
    testsupport::TempDataFile file;
    auto db = engine::OpenDatabase(file.path());
    auto cacheSize = [&db] { return db->sqliteValue(QStringLiteral("PRAGMA cache_size")).toInteger(); };
    const qint64 usual = cacheSize();
    {
        engine::BulkCache cache(*db);
        // SQLite reads a negative cache_size as a size in KiB, so the default guard shows as
        // -kKib.
        EXPECT_EQ(cacheSize(), -engine::BulkCache::kKib);
        engine::Transaction transaction(*db);
        db->executeSqlite(QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('05/17/19')"));
        transaction.commit();
    }
    EXPECT_EQ(cacheSize(), usual);
    {
        engine::BulkCache cache(*db, 1024);
        EXPECT_EQ(cacheSize(), -1024);
        db->Close(); // the guard's end must not throw
    }
    // The guard ended on a closed file without throwing, and the file stays closed.
    EXPECT_FALSE(db->isOpen());
}

} // namespace
