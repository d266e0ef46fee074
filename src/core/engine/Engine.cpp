#include "Engine.h"

#include "Connection.h"
#include "Database.h"
#include "Dates.h"
#include "Errors.h"
#include "FileSupport.h"
#include "Sentences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>


namespace engine {

namespace {

QString kindName(FileKind kind)
{
    return kind == FileKind::ReferenceFile ? QStringLiteral("reference file") : QStringLiteral("data file");
}

[[noreturn]] void notOurs(const QString& path, FileKind kind)
{
    throw EngineError(QStringLiteral("The file %1 is not an Avilog32 %2.").arg(quotedPath(path), kindName(kind)));
}

void checkExists(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw EngineError(QStringLiteral("The file %1 does not exist.").arg(quotedPath(path)));
}

quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Looks at the file without SQLite, so that a file of another kind or of another program is never
// opened as a database at all (SQLite would merge another program's write-ahead log on closing
// it). The header of a database tells its application id, its version and how long it must be.
// Returns the header.
QByteArray checkHeader(const QString& path, FileKind kind)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw EngineError(QStringLiteral("%1 is a folder, not an Avilog32 %2.").arg(quotedPath(path), kindName(kind)));
    if (!info.isFile())
        notOurs(path, kind);
    if (!info.isReadable())
        throw EngineError(QStringLiteral("The file %1 could not be read.").arg(quotedPath(path)));
    const QByteArray header = RawFile(path).read(0, 100);
    static const QByteArray magic("SQLite format 3\0", 16);
    // Empty, or not even the start of a database: a file of another kind.
    if (header.isEmpty() || !magic.startsWith(header.left(16)))
        notOurs(path, kind);
    if (header.size() < 100)
        throw damaged(path, kind);
    if (bigEndian(header, 68, 4) != quint32(kApplicationId))
        throw EngineError(QStringLiteral("The file %1 is a database of another program, not an Avilog32 %2.")
                              .arg(quotedPath(path), kindName(kind)));
    if (bigEndian(header, 60, 4) > quint32(kSchemaVersion))
        throw EngineError(QStringLiteral("The file %1 was made by a newer version of Avilog32 and cannot be opened.")
                              .arg(quotedPath(path)));
    // A page size is a power of two from 512 to 65536 (stored as 1); the file holds whole pages,
    // as many as the header counts when that count is known to be current. A change a stopped
    // program left unfinished (its journal or log beside the file) may be cut off in the middle;
    // SQLite undoes it, so the file is not judged by its length then.
    for (const char* suffix : {"-journal", "-wal"}) {
        if (QFileInfo(path + QLatin1String(suffix)).size() > 0)
            return header;
    }
    const quint32 stored = bigEndian(header, 16, 2);
    const qint64 pageSize = stored == 1 ? 65536 : stored;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || info.size() % pageSize != 0)
        throw damaged(path, kind);
    const quint32 pages = bigEndian(header, 28, 4);
    if (pages > 0 && bigEndian(header, 24, 4) == bigEndian(header, 92, 4) && info.size() < pages * pageSize)
        throw damaged(path, kind);
    return header;
}

// True when a connection that may write changes nothing by reading the file: no journal or
// write-ahead log lies beside it for SQLite to undo or merge, and the header (already found ours)
// keeps the rollback journal, so that no log is made on the first read either.
bool readsWithoutChange(const QString& path, const QByteArray& header)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            return false;
    }
    return header.size() >= 20 && header[18] == 1 && header[19] == 1;
}

qint64 pragmaNumber(Connection& connection, const QString& pragma)
{
    auto statement = connection.prepareOnce(QStringLiteral("PRAGMA ") + pragma);
    return statement->step() ? statement->columnInteger(0) : 0;
}

// Our application id and a schema version this program knows; nothing is written.
void checkMark(Connection& connection, FileKind kind)
{
    qint64 applicationId = 0;
    qint64 version = 0;
    try {
        applicationId = pragmaNumber(connection, QStringLiteral("application_id"));
        version = pragmaNumber(connection, QStringLiteral("user_version"));
    } catch (const EngineError& error) {
        // The header, read before, is ours: a first page that cannot be read as a database is
        // damage. Anything else (a file another program holds, a disk error) says what it is.
        if (error.cause() == EngineError::Cause::Damaged)
            throw damaged(connection.path(), kind);
        throw;
    }
    if (applicationId != kApplicationId)
        throw EngineError(QStringLiteral("The file %1 is a database of another program, not an Avilog32 %2.")
                              .arg(quotedPath(connection.path()), kindName(kind)));
    if (version > kSchemaVersion)
        throw EngineError(QStringLiteral("The file %1 was made by a newer version of Avilog32 and cannot be opened.")
                              .arg(quotedPath(connection.path())));
}

// Brings a data file of an older version up to kSchemaVersion in one transaction: either every step
// and the new version number are written, or nothing is. A file that cannot be written is left as
// it is; it still reads, only its date index lists by the stored text.
void upgradeDataFile(Connection& connection)
{
    const qint64 version = pragmaNumber(connection, QStringLiteral("user_version"));
    if (version >= kSchemaVersion || sqlite3_db_readonly(connection.handle(), "main") == 1)
        return;
    connection.begin();
    try {
        // Versions 1 and 2 index the date by an older expression: the index is made again.
        if (version < 3) {
            connection.exec(QStringLiteral("DROP INDEX IF EXISTS SITLOG_If0"));
            connection.exec(siteDateIndexStatement());
        }
        if (version < 4) {
            for (const QString& statement : ebirdTableStatements())
                connection.exec(statement);
        }
        connection.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
        connection.commit();
    } catch (const EngineError& error) {
        connection.rollback();
        throw EngineError(errors::sentence(QStringLiteral("The file %1 could not be brought up to this version of "
                                                          "Avilog32 and was left as it was: %2")
                                               .arg(quotedPath(connection.path()), error.text())));
    }
    connection.forgetSchema();
}

void checkTables(Connection& connection, FileKind kind)
{
    if (kind == FileKind::DataFile) {
        static const QList<QPair<const char*, QStringList>> tables{
            {"SITLOG", {"RECNO", "f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"}},
            {"BIRDS", {"RECNO", "LINK", "f0", "f1", "f2", "f3", "f4", "f5"}},
            {"VARS", {"RECNO", "VAR", "VAL"}},
            {"QUERY", {"RECNO", "NAME", "SQL"}},
        };
        for (const auto& [name, fields] : tables) {
            if (!connection.table(QLatin1String(name)))
                throw EngineError(
                    QStringLiteral("The file %1 is not a complete Avilog32 data file: it has no table %2.")
                        .arg(quotedPath(connection.path()), QLatin1String(name)));
        }
        for (const auto& [name, fields] : tables) {
            const TableInfo* table = connection.table(QLatin1String(name));
            for (const QString& field : fields) {
                if (table->column(field) < 0)
                    throw EngineError(QStringLiteral("The file %1 is not a complete Avilog32 data file: its table %2 "
                                                     "has no field %3.")
                                          .arg(quotedPath(connection.path()), QLatin1String(name), field));
            }
        }
        return;
    }
    const TableInfo* birds = connection.table(QStringLiteral("BIRDS"));
    if (!birds || birds->column(QStringLiteral("ENGLISH")) < 0 || birds->column(QStringLiteral("LATIN")) < 0)
        throw EngineError(QStringLiteral("The file %1 is not an Avilog32 reference file: it has no table BIRDS with "
                                         "fields ENGLISH and LATIN.")
                              .arg(quotedPath(connection.path())));
}

// A file of the program that is not open, for compact and repair.
void checkClosedFileOfOurs(const QString& path, const QString& action)
{
    checkExists(path);
    checkHeader(path, FileKind::DataFile);
    refuseOpenFile(path, action);
}

// The problems PRAGMA integrity_check finds; empty for a sound file.
QStringList integrityProblems(Connection& connection)
{
    QStringList problems;
    try {
        auto statement = connection.prepareOnce(QStringLiteral("PRAGMA integrity_check(50)"));
        while (statement->step()) {
            const QStringList lines = statement->column(0).toText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& line : lines) {
                if (line.startsWith(QLatin1String("*** in database")) || line == QLatin1String("ok"))
                    continue;
                problems << line.trimmed();
            }
        }
    } catch (const EngineError& e) {
        problems << e.text();
    }
    return problems;
}

// The copies repair works on, removed when repair ends unless one replaced the file.
class ScratchFiles {
public:
    explicit ScratchFiles(const QString& path) : m_base(path) {}
    ~ScratchFiles()
    {
        for (const QString& file : m_files) {
            QFile::remove(file);
            QFile::remove(file + QStringLiteral("-journal"));
        }
    }
    QString make()
    {
        const QString name = m_base + QStringLiteral(".repair-")
                             + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        m_files << name;
        return name;
    }

private:
    QString m_base;
    QStringList m_files;
};

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    copyWholeFile(from, to);
}

// Mends the indexes of the copy in place; true when the copy is then sound.
bool reindexCopy(const QString& copy)
{
    try {
        auto connection = Connection::open(copy, FileKind::DataFile, SQLITE_OPEN_READWRITE);
        connection->exec(QStringLiteral("REINDEX"));
        const bool sound = integrityProblems(*connection).isEmpty();
        connection->close();
        return sound;
    } catch (const EngineError&) {
        return false;
    }
}

// Rebuilds the file when its indexes are too damaged for REINDEX: the copy forgets its indexes,
// its tables must then be sound (pages left unused by the old indexes aside), a compacted copy of
// the tables is made and the indexes are created on it anew. Returns that copy, or an empty text
// when the tables themselves are damaged.
QString rebuildCopy(const QString& path, ScratchFiles& scratch)
{
    const QString bare = scratch.make();
    copyFile(path, bare);
    try {
        QStringList indexes;
        {
            auto connection = Connection::open(bare, FileKind::DataFile, SQLITE_OPEN_READWRITE);
            auto list = connection->prepareOnce(QStringLiteral(
                "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid"));
            while (list->step())
                indexes << list->column(0).toText();
            list.reset();
            connection->exec(QStringLiteral("PRAGMA writable_schema = ON"));
            connection->exec(QStringLiteral("DELETE FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
            connection->exec(QStringLiteral("PRAGMA writable_schema = OFF"));
            connection->close();
        }
        const QString rebuilt = scratch.make();
        {
            auto connection = Connection::open(bare, FileKind::DataFile, SQLITE_OPEN_READWRITE);
            static const QRegularExpression unusedPage(QStringLiteral("^Page \\d+ is never used$"));
            for (const QString& problem : integrityProblems(*connection)) {
                if (!unusedPage.match(problem).hasMatch() && !problem.startsWith(QLatin1String("Freelist:")))
                    return QString();
            }
            vacuumInto(*connection, rebuilt);
            connection->close();
        }
        auto connection = Connection::open(rebuilt, FileKind::DataFile, SQLITE_OPEN_READWRITE);
        connection->begin();
        for (const QString& sql : indexes)
            connection->exec(sql);
        connection->commit();
        const bool sound = integrityProblems(*connection).isEmpty();
        connection->close();
        return sound ? rebuilt : QString();
    } catch (const EngineError&) {
        return QString();
    }
}

} // namespace

// The file's mark and tables checked, their reads in one transaction: the file is locked once for
// all of them.
void checkOurs(Connection& connection, FileKind kind)
{
    connection.begin();
    checkMark(connection, kind);
    checkTables(connection, kind);
    connection.commit();
}

std::shared_ptr<Database> OpenDatabase(const QString& path, FileKind kind)
{
    checkExists(path);
    const QByteArray header = checkHeader(path, kind);
    // Never created; a file the user may not write is opened for reading only, so that a change
    // is refused as SQLite refuses it on a read-only file.
    const int access = mayWrite(path) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // Nothing of the file changes until it is known to be ours. When reading cannot change it, the
    // connection the program keeps looks at the tables, and the file's schema is read once.
    if (readsWithoutChange(path, header)) {
        auto connection = Connection::open(path, kind, access);
        checkOurs(*connection, kind);
        if (kind == FileKind::DataFile)
            upgradeDataFile(*connection);
        return std::make_shared<Database>(connection);
    }
    // Otherwise the tables are looked at through a connection that cannot write. A change a
    // stopped program left unfinished needs a writer to undo it, so such a file, marked as ours, is
    // looked at by the writer below.
    bool checked = false;
    try {
        auto reader = Connection::open(path, kind, SQLITE_OPEN_READONLY);
        checkOurs(*reader, kind);
        reader->close();
        checked = true;
    } catch (const EngineError& error) {
        if (error.cause() != EngineError::Cause::Unfinished)
            throw;
    }
    auto connection = Connection::open(path, kind, access);
    if (!checked)
        checkOurs(*connection, kind);
    if (kind == FileKind::DataFile)
        upgradeDataFile(*connection);
    return std::make_shared<Database>(connection);
}

std::shared_ptr<Database> CreateDatabase(const QString& path, FileKind kind)
{
    QFile file(path);
    if (QFileInfo::exists(path))
        throw EngineError(QStringLiteral("The file %1 already exists.").arg(quotedPath(path)));
    // NewOnly: an existing file is never touched, even one that appeared a moment ago.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(path))
            throw EngineError(QStringLiteral("The file %1 already exists.").arg(quotedPath(path)));
        throw EngineError(QStringLiteral("The file %1 could not be created: %2.")
                              .arg(quotedPath(path), sentences::deviceFailure(file)));
    }
    file.close();
    try {
        auto connection = Connection::open(path, kind, SQLITE_OPEN_READWRITE);
        connection->exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
        connection->exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
        return std::make_shared<Database>(connection);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

QString siteDateIndexStatement()
{
    return QStringLiteral("CREATE INDEX SITLOG_If0 ON SITLOG (%1)").arg(dates::sortKeySql(QStringLiteral("f0")));
}

const char* const kEbirdSiteTable = "EBIRD_SITE";
const char* const kEbirdBirdTable = "EBIRD_BIRD";

QStringList ebirdTableStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS EBIRD_SITE (SITE INTEGER PRIMARY KEY REFERENCES SITLOG (RECNO) "
                       "ON DELETE CASCADE, CHECKLIST_ID TEXT COLLATE NOCASE, LOCATION_ID TEXT, LATITUDE TEXT, "
                       "LONGITUDE TEXT, PROTOCOL TEXT, DURATION TEXT, DISTANCE TEXT, AREA TEXT, OBSERVERS TEXT, "
                       "COMPLETE TEXT, COMMENTS TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS EBIRD_SITE_ICHECKLIST ON EBIRD_SITE (CHECKLIST_ID)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS EBIRD_BIRD (BIRD INTEGER PRIMARY KEY REFERENCES BIRDS (RECNO) "
                       "ON DELETE CASCADE, DETAILS TEXT, BREEDING_CODE TEXT, MEDIA TEXT)"),
    };
}

void CompactDatabase(const QString& source, const QString& destination)
{
    checkClosedFileOfOurs(source, QStringLiteral("compacting"));
    refuseNewFileName(destination);

    // Read-write, so that a change left unfinished by a program that was killed is rolled back
    // first (a read-only connection cannot, and fails on such a file).
    auto connection = Connection::open(source, FileKind::DataFile, SQLITE_OPEN_READWRITE);
    checkMark(*connection, FileKind::DataFile);
    vacuumInto(*connection, destination);
    connection->close();
    syncFile(destination);
}

void RepairDatabase(const QString& path, const std::function<void(const QString&)>& beforeReplace)
{
    checkClosedFileOfOurs(path, QStringLiteral("repairing"));
    QStringList problems;
    {
        // Read-write for the same reason as in CompactDatabase: an unfinished change is rolled back.
        auto connection = Connection::open(path, FileKind::DataFile, SQLITE_OPEN_READWRITE);
        checkMark(*connection, FileKind::DataFile);
        problems = integrityProblems(*connection);
        connection->close();
    }
    if (problems.isEmpty())
        return;

    // Work on copies; the file is replaced only by one that passes the check.
    ScratchFiles scratch(path);
    QString repaired = scratch.make();
    copyFile(path, repaired);
    if (!reindexCopy(repaired))
        repaired = rebuildCopy(path, scratch);
    if (repaired.isEmpty())
        throw EngineError(unrepairableText(path, problems.first()), EngineError::Cause::Damaged);

    QFile::setPermissions(repaired, QFile::permissions(path));
    syncFile(repaired);
    if (beforeReplace)
        beforeReplace(repaired);
    std::error_code failure;
    std::filesystem::rename(std::filesystem::path(repaired.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), failure);
    if (failure)
        throw EngineError(QStringLiteral("The repaired copy could not replace the file %1: %2.")
                              .arg(quotedPath(path), QString::fromStdString(failure.message())));
}

} // namespace engine
