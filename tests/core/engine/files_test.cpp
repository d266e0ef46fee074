#include "core/data/Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "support/TempDataFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using engine::EngineError;
using engine::FileKind;
using engine::Value;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Files that OpenDatabase must refuse, each with the start of its message; none may be written to.
TEST(OpenDatabase, RefusesForeignFilesAndWritesNothing)
{
    testsupport::TempDataFile dir(QStringLiteral("unused.mdb"), false);
    struct Case {
        const char* name;
        FileKind kind;
        std::function<void(const QString&)> make;
        const char* message; // with %1 for the quoted path
    };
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
             engine::CreateDatabase(p)->Close();
             dir.execFile(p, "CREATE TABLE SITLOG (RECNO INTEGER PRIMARY KEY AUTOINCREMENT, f0 TEXT)");
         },
         "The file \"%1\" is not a complete Avilog32 data file: it has no table BIRDS."},
        {"data-as-reference.mdb", FileKind::ReferenceFile, [](const QString& p) { schema::createDataFile(p); },
         "The file \"%1\" is not an Avilog32 reference file: it has no table BIRDS with fields ENGLISH and LATIN."},
        {"newer.mdb", FileKind::DataFile,
         [&](const QString& p) {
             schema::createDataFile(p);
             dir.execFile(p, "PRAGMA user_version = 99");
         },
         "The file \"%1\" was made by a newer version of Avilog32 and cannot be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        c.make(path);
        const QByteArray before = testsupport::TempDataFile::bytes(path);
        try {
            engine::OpenDatabase(path, c.kind);
            FAIL() << "opened";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.text(), QString::fromLatin1(c.message).arg(path));
        }
        EXPECT_EQ(testsupport::TempDataFile::bytes(path), before);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    }

    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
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
    EXPECT_EQ(db->tableNames(), (QStringList{"SITLOG", "BIRDS", "VARS", "QUERY", "EBIRD_SITE", "EBIRD_BIRD"}));
    EXPECT_THROW(db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK) VALUES (42)")), EngineError);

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
    EXPECT_THROW(engine::OpenDatabase(reference, FileKind::DataFile), EngineError);
}

TEST(CreateDatabase, MarksANewFileAndNeverTouchesAnExistingOne)
{
    testsupport::TempDataFile dir(QStringLiteral("new.mdb"), false);
    auto db = engine::CreateDatabase(dir.path());
    EXPECT_TRUE(db->tableNames().isEmpty());
    db->Close();
    EXPECT_EQ(dir.scalar("PRAGMA application_id").toInt(), engine::kApplicationId);
    EXPECT_EQ(dir.scalar("PRAGMA user_version").toInt(), engine::kSchemaVersion);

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
    auto dynaset = db->OpenRecordset(QStringLiteral("select * from SITLOG"));
    auto snapshot = db->OpenRecordset(QStringLiteral("select f0 as Name from SITLOG"));
    db->Close();
    EXPECT_FALSE(db->isOpen());
    const QString closed = QStringLiteral("The data file \"%1\" is closed.").arg(file.path());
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
    EXPECT_THROW(db->Execute(QStringLiteral("DELETE FROM SITLOG")), EngineError);
    EXPECT_THROW(db->OpenRecordset(QStringLiteral("SITLOG")), EngineError);
    // The file is really closed: it can be compacted at once.
    engine::CompactDatabase(file.path(), file.filePath(QStringLiteral("copy.mdb")));
}

} // namespace
