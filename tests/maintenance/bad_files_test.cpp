// Files that are not sound data files of ours, through every command that takes a data file: Open,
// Pack, the copy wizard's copy (the file as source) and the import (the file as destination and as
// source). Each gets its true sentence, and no file is changed by a byte, nor its -wal, -shm or
// -journal.

#include "MaintenanceTestKit.h"
#include "core/data/Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/maintenance/DataFileCopy.h"
#include "core/maintenance/DataFileImport.h"
#include "core/maintenance/Pack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>

using testsupport::TempDataFile;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT inside a void helper ends only the helper; the test goes on and reports the
    // failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A sound data file with records, cut to its first `size` bytes.
void truncated(const TempDataFile& files, const QString& path, qint64 size)
{
    // 300 outings with 4 birds each spread the file over many pages, so each cut lands in real
    // data. A negative size cuts from the end: -1000 leaves the whole size less 1000 bytes.
    schema::createDataFile(path);
    mtest::fill(files, path, 300, 4);
    const qint64 whole = QFileInfo(path).size();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(size < 0 ? whole + size : size));
}

// Another program's database in write-ahead-log mode, its last changes still in its -wal file (the
// program ended without closing it).
void walDatabase(const QString& path)
{
    // The database is written in a child process that ends through _exit without closing the
    // connection, so no destructor or exit handler runs and the last insert stays in the -wal
    // file.
    const pid_t child = ::fork();
    if (child == 0) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wal"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        query.exec(QStringLiteral("CREATE TABLE SITLOG (RECNO INTEGER PRIMARY KEY, f0 TEXT)"));
        query.exec(QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('in the log only')"));
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The parent waits for the child and then checks that the write-ahead log is still there.
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
}

// Every file of the folder with its bytes.
std::map<QString, QByteArray> folderBytes(const QString& folder)
{
    std::map<QString, QByteArray> bytes;
    // Hidden and system files are listed too, so -wal, -shm and -journal files count when the
    // folder is compared.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        bytes[name] = TempDataFile::bytes(QDir(folder).filePath(name));
    return bytes;
}

// The sentence of a failure, or "" when the work succeeded.
QString outcome(const std::function<void()>& work)
{
    // Only EngineError gives a sentence; any other exception escapes and fails the test.
    try {
        work();
    } catch (const engine::EngineError& error) {
        return error.text();
    }
    return QString();
}

// The sentence Update gives on a file the user may not write.
QString updateSentence(const QString& path)
{
    // The file is opened and then written to, so that the sentence of a refused write can be
    // compared with the one Pack gives.
    return outcome([&] {
        auto db = engine::OpenDatabase(path);
        db->Execute(QStringLiteral("UPDATE SITLOG SET f1 = 'x'"));
    });
}

// %1 stands for the file's path and %2 for its folder, both put in by the expected lambda below.
const char* const kNotOurs = "The file \"%1\" is not an Avilog32 data file.";
const char* const kDamaged = "The data file \"%1\" is damaged. Pack (File menu) can try to repair it.";
const char* const kUnrepairable = "The data file \"%1\" is damaged, and it could not be repaired. It was left as it "
                                  "was; a copy made before the damage is the way back.";
const char* const kForeign = "The file \"%1\" is a database of another program, not an Avilog32 data file.";
const char* const kInUse = "The data file \"%1\" is in use by another program: try again when it is free.";
const char* const kReadOnly = "The data file \"%1\" is read-only: nothing was changed.";
const char* const kFolderReadOnly = "The folder \"%2\" is read-only: nothing was changed.";
// kOpens is the empty text that outcome returns on success. kAsOpen is matched by pointer, not by
// its text.
const char* const kOpens = "";
const char* const kAsOpen = "as Open";

// Only open must be given; each command left out takes the sentence of Open.
struct Case {
    const char* name;
    std::function<void(TempDataFile&, const QString&)> make;
    // %1 the file, %2 its folder; kAsOpen for the sentence of Open, kOpens for success.
    const char* open;
    const char* pack = kAsOpen;
    const char* copyFrom = kAsOpen;
    const char* importInto = kAsOpen;
    const char* importFrom = kAsOpen;
};

void readOnly(const QString& path)
{
    // Every write permission is taken away, leaving read for owner, group and others.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

TEST(BadFiles, EachCommandSaysWhatIsWrongAndChangesNoFile)
{
    // The read-only cases can be opened, copied from and imported from, since those only read the
    // file; Pack and an import into the file give the read-only sentence.
    const Case cases[] = {
        {"empty", [](TempDataFile&, const QString& p) { writeFile(p, QByteArray()); }, kNotOurs},
        {"random bytes",
         [](TempDataFile&, const QString& p) {
             // The fixed seed gives the same bytes on each run.
             std::mt19937 random(7);
             QByteArray bytes(3 * 4096, '\0');
             for (char& byte : bytes)
                 byte = char(random() & 0xff);
             writeFile(p, bytes);
         },
         kNotOurs},
        {"cut inside the header", [](TempDataFile& f, const QString& p) { truncated(f, p, 50); }, kDamaged,
         kUnrepairable},
        {"only the header", [](TempDataFile& f, const QString& p) { truncated(f, p, 100); }, kDamaged, kUnrepairable},
        {"only the first page", [](TempDataFile& f, const QString& p) { truncated(f, p, 4096); }, kDamaged,
         kUnrepairable},
        {"half its pages", [](TempDataFile& f, const QString& p) { truncated(f, p, 4096 * 20); }, kDamaged,
         kUnrepairable},
        {"cut inside a page", [](TempDataFile& f, const QString& p) { truncated(f, p, -1000); }, kDamaged,
         kUnrepairable},
        {"another program's database",
         [](TempDataFile& f, const QString& p) {
             f.execFile(p, "CREATE TABLE SITLOG (x); INSERT INTO SITLOG VALUES (1)");
         },
         kForeign},
        {"another program's database with its write-ahead log", [](TempDataFile&, const QString& p) { walDatabase(p); },
         kForeign},
        {"no table BIRDS",
         [](TempDataFile& f, const QString& p) {
             schema::createDataFile(p);
             f.execFile(p, "DROP TABLE BIRDS");
         },
         "The file \"%1\" is not a complete Avilog32 data file: it has no table BIRDS."},
        {"no field f8",
         [](TempDataFile& f, const QString& p) {
             schema::createDataFile(p);
             // Foreign keys are switched off first so the column can be dropped.
             f.execFile(p, "PRAGMA foreign_keys = OFF; ALTER TABLE SITLOG DROP COLUMN f8");
         },
         "The file \"%1\" is not a complete Avilog32 data file: its table SITLOG has no field f8."},
        {"a newer version",
         [](TempDataFile& f, const QString& p) {
             schema::createDataFile(p);
             // The user version is set to the largest int, above any version the program could
             // write.
             f.execFile(p, "PRAGMA user_version = 2147483647");
         },
         "The file \"%1\" was made by a newer version of Avilog32 and cannot be opened."},
        {"a folder", [](TempDataFile&, const QString& p) { QDir().mkdir(p); },
         "\"%1\" is a folder, not an Avilog32 data file."},
        {"read-only",
         [](TempDataFile& f, const QString& p) {
             schema::createDataFile(p);
             mtest::fill(f, p, 5, 2);
             readOnly(p);
         },
         kOpens, kReadOnly, kOpens, kReadOnly, kOpens},
        {"in a read-only folder",
         [](TempDataFile& f, const QString& p) {
             schema::createDataFile(p);
             mtest::fill(f, p, 5, 2);
             // The folder keeps only read and search rights while the file stays writable, so the
             // sentence names the folder and not the file.
             QFile::setPermissions(QFileInfo(p).absolutePath(), QFile::ReadOwner | QFile::ExeOwner);
         },
         kOpens, kFolderReadOnly, kOpens, kFolderReadOnly, kOpens},
    };

    // The good file is the other side of both imports, and the copy goes into a separate folder so
    // that it never appears among the bytes compared below.
    TempDataFile good(QStringLiteral("good.mdb"));
    mtest::fill(good, good.path(), 3, 1);
    TempDataFile elsewhere(QStringLiteral("unused.mdb"), false);
    const QString copy = elsewhere.filePath(QStringLiteral("copy.mdb"));

    // Each case makes its own folder, so a file made by one case cannot change another case's
    // comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFile files(QStringLiteral("unused.mdb"), false);
        const QString folder = QFileInfo(files.path()).absolutePath();
        const QString path = files.filePath(QStringLiteral("x.mdb"));
        c.make(files, path);
        const auto bytesBefore = folderBytes(folder);

        const auto expected = [&](const char* text) {
            // The comparison is by pointer, so only the kAsOpen constant itself means the sentence
            // of Open.
            const QString sentence = QString::fromUtf8(text == kAsOpen ? c.open : text);
            // replace is used rather than arg because the folder sentence has only %2, and arg
            // would fill the lowest placeholder with the file's path.
            return QString(sentence)
                .replace(QLatin1String("%1"), QDir::toNativeSeparators(path))
                .replace(QLatin1String("%2"), QDir::toNativeSeparators(folder));
        };
        EXPECT_EQ(outcome([&] { engine::OpenDatabase(path)->Close(); }), expected(c.open)) << "Open";
        EXPECT_EQ(outcome([&] { maintenance::packDataFile(path); }), expected(c.pack)) << "Pack";
        EXPECT_EQ(outcome([&] { maintenance::copyDataFile(path, copy, {}); }), expected(c.copyFrom)) << "Copy";
        // The copy path is the same in every case, so a copy that one case made must not be there
        // for the next.
        QFile::remove(copy);
        EXPECT_EQ(outcome([&] { maintenance::importDataFile(path, good.path()); }), expected(c.importInto))
            << "Import into it";
        EXPECT_EQ(outcome([&] { maintenance::importDataFile(good.path(), path); }), expected(c.importFrom))
            << "Import from it";

        // The folder is compared once, after all five commands, so a change made by any of them
        // shows.
        EXPECT_EQ(folderBytes(folder), bytesBefore) << "a file was changed, made or removed";
        // Only the read-only file case checks this, so that a plain write and Pack give the same
        // sentence.
        if (c.pack == kReadOnly) {
            EXPECT_EQ(updateSentence(path), expected(kReadOnly)) << "Update says it otherwise";
        }
        // Write permission is given back to the folder and to the file that the read-only cases
        // changed.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// A file another program is writing (it holds SQLite's exclusive lock): every command says that the
// file is in use, none calls it foreign or damaged, and nothing is changed.
TEST(BadFiles, FileAnotherProgramIsWritingIsInUseForEveryCommand)
{
    TempDataFile files(QStringLiteral("x.mdb"));
    mtest::fill(files, files.path(), 20, 2);
    TempDataFile good(QStringLiteral("good.mdb"));
    mtest::fill(good, good.path(), 3, 1);
    const QString copy = good.filePath(QStringLiteral("copy.mdb"));
    const QString folder = QFileInfo(files.path()).absolutePath();
    const QString inUse = QString::fromUtf8(kInUse).arg(QDir::toNativeSeparators(files.path()));
    {
        // The exclusive lock is held only inside this block, and every command below runs while
        // another holder has the file.
        TempDataFile::PlainLock lock(files.path(), TempDataFile::PlainLock::Hold::Exclusive);
        // The bytes are taken after the lock is in place, so any byte the lock itself may add is
        // not counted as a change.
        const auto bytesBefore = folderBytes(folder);
        EXPECT_EQ(outcome([&] { engine::OpenDatabase(files.path())->Close(); }), inUse) << "Open";
        EXPECT_EQ(outcome([&] { maintenance::packDataFile(files.path()); }), inUse) << "Pack";
        EXPECT_EQ(outcome([&] { maintenance::copyDataFile(files.path(), copy, {}); }), inUse) << "Copy";
        EXPECT_EQ(outcome([&] { maintenance::importDataFile(files.path(), good.path()); }), inUse) << "Import into it";
        EXPECT_EQ(outcome([&] { maintenance::importDataFile(good.path(), files.path()); }), inUse) << "Import from it";
        EXPECT_EQ(folderBytes(folder), bytesBefore);
        // A refused copy must leave no partly written destination.
        EXPECT_FALSE(QFileInfo::exists(copy));
    }
    // Once the other program lets go, every command works.
    EXPECT_EQ(outcome([&] { maintenance::packDataFile(files.path()); }), QString());
    EXPECT_EQ(outcome([&] { maintenance::importDataFile(files.path(), good.path()); }), QString());
}
