#include "FileCheck.h"

#include "Connection.h"
#include "Database.h"
#include "Engine.h"
#include "Errors.h"
#include "FileSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <exception>


namespace engine {

namespace {

// How many steps of SQLite's virtual machine pass between two reports of progress.
constexpr int kStepsPerReport = 20000;

// Steps a full check takes per record and per index entry, measured on large files: enough to
// show how far the check has got, not more.
constexpr double kCheckStepsPerRow = 5.0;
constexpr double kCheckStepsPerIndexEntry = 5.0;
// The same per page of a compacted data file, whose records are not counted first.
constexpr double kCheckStepsPerPage = 400.0;

// Reports progress from inside a long SQLite statement. SQLite calls back between steps; an
// exception may not pass through SQLite, so one thrown by the caller's Progress is kept here, the
// statement is interrupted, and the exception is thrown again once SQLite has returned.
class ProgressHook {
public:
    ProgressHook(Connection& connection, const Progress& progress, std::function<double()> fraction)
        : m_connection(connection)
        , m_progress(progress)
        , m_fraction(std::move(fraction))
    {
        if (m_progress)
            sqlite3_progress_handler(m_connection.handle(), kStepsPerReport, &ProgressHook::onSteps, this);
    }
    ~ProgressHook()
    {
        if (m_progress && m_connection.isOpen())
            sqlite3_progress_handler(m_connection.handle(), 0, nullptr, nullptr);
    }
    ProgressHook(const ProgressHook&) = delete;
    ProgressHook& operator=(const ProgressHook&) = delete;

    qint64 steps() const { return m_steps; }
    // Throws what the caller's Progress threw, if it did.
    void rethrow() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    static int onSteps(void* self)
    {
        auto* hook = static_cast<ProgressHook*>(self);
        hook->m_steps += kStepsPerReport;
        try {
            hook->m_progress(std::clamp(hook->m_fraction(), 0.0, 1.0));
        } catch (...) {
            hook->m_failure = std::current_exception();
            return 1; // interrupts the statement
        }
        return 0;
    }

    Connection& m_connection;
    const Progress& m_progress;
    std::function<double()> m_fraction;
    std::exception_ptr m_failure;
    qint64 m_steps = 0;
};

// The refusals of OpenDatabase, and the undoing of a change that a stopped program left behind
// (SQLite does it when a file with such a change is first read by a program that may write).
void openAndClose(const QString& path)
{
    auto db = OpenDatabase(path, FileKind::DataFile);
    db->Close();
}

qint64 number(Connection& connection, const QString& sql)
{
    auto statement = connection.prepareOnce(sql);
    return statement->step() ? statement->columnInteger(0) : 0;
}

RecordCounts countRecords(Connection& connection)
{
    RecordCounts counts;
    counts.sites = number(connection, QStringLiteral("SELECT count(*) FROM SITLOG"));
    counts.birds = number(connection, QStringLiteral("SELECT count(*) FROM BIRDS"));
    counts.settings = number(connection, QStringLiteral("SELECT count(*) FROM VARS"));
    counts.queries = number(connection, QStringLiteral("SELECT count(*) FROM QUERY"));
    return counts;
}

// Index entries of the file: each table's records times its indexes.
double indexEntries(Connection& connection, const RecordCounts& counts)
{
    auto indexes = [&](const char* table) {
        auto statement = connection.prepareOnce(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1'")
                .arg(QLatin1String(table)));
        return statement->step() ? double(statement->columnInteger(0)) : 0.0;
    };
    return counts.sites * indexes("SITLOG") + counts.birds * indexes("BIRDS") + counts.settings * indexes("VARS")
           + counts.queries * indexes("QUERY");
}

// The problems PRAGMA integrity_check (Full) or quick_check finds on the connection's file, with
// progress told by the steps SQLite takes against the `expectedSteps` of the whole check.
QStringList checkProblems(Connection& connection, CheckDepth depth, const Progress& progress, double expectedSteps)
{
    QStringList problems;
    const QString pragma = depth == CheckDepth::Full ? QStringLiteral("PRAGMA integrity_check(50)")
                                                     : QStringLiteral("PRAGMA quick_check(50)");
    ProgressHook hook(connection, progress,
                      [&] { return std::min(0.99, hook.steps() / std::max(1.0, expectedSteps)); });
    try {
        auto statement = connection.prepareOnce(pragma);
        while (statement->step()) {
            const QStringList lines = statement->column(0).toText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& line : lines) {
                if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database")))
                    problems << line.trimmed();
            }
        }
    } catch (const EngineError& error) {
        hook.rethrow();
        // A file too damaged to be walked through at all.
        problems << error.text();
    }
    hook.rethrow();
    return problems;
}

// A connection that only reads, for a check. The full check looks up every index entry; a larger
// page cache than the default saves it reading the upper pages of the indexes again and again.
std::shared_ptr<Connection> openForCheck(const QString& path)
{
    auto connection = Connection::open(path, FileKind::DataFile, SQLITE_OPEN_READONLY);
    connection->exec(QStringLiteral("PRAGMA cache_size = -16384"));
    return connection;
}

} // namespace

FileCheck checkDataFile(const QString& path, CheckDepth depth, const Progress& progress)
{
    refuseOpenFile(path, QStringLiteral("checking"));
    openAndClose(path);

    FileCheck result;
    auto connection = openForCheck(path);
    result.counts = countRecords(*connection);
    const RecordCounts& counts = result.counts;
    const double rows = double(counts.sites + counts.birds + counts.settings + counts.queries);
    const double expectedSteps = rows * kCheckStepsPerRow
                                 + indexEntries(*connection, counts) * kCheckStepsPerIndexEntry;
    result.problems = checkProblems(*connection, depth, progress, expectedSteps);
    connection->close();
    if (progress)
        progress(1.0);
    return result;
}

QStringList checkCompactedCopy(const QString& copy, const Progress& progress)
{
    auto connection = openForCheck(copy);
    // Told by the copy's pages, which cost nothing to count: a compacted file holds no free page.
    const double pages = double(number(*connection, QStringLiteral("PRAGMA page_count")));
    const QStringList problems = checkProblems(*connection, CheckDepth::Full, progress, pages * kCheckStepsPerPage);
    connection->close();
    if (progress)
        progress(1.0);
    return problems;
}

void compactDataFile(const QString& source, const QString& destination, const Progress& progress)
{
    refuseOpenFile(source, QStringLiteral("compacting"));
    openAndClose(source);
    refuseNewFileName(destination);

    // Opened as for writing, though nothing is written to it: SQLite copies a file opened only for
    // reading several times more slowly.
    auto connection = Connection::open(source, FileKind::DataFile, SQLITE_OPEN_READWRITE);
    // The copy holds the pages in use, so its growing size tells how far the copy has got.
    const double pageSize = double(number(*connection, QStringLiteral("PRAGMA page_size")));
    const double usedPages = double(number(*connection, QStringLiteral("PRAGMA page_count"))
                                    - number(*connection, QStringLiteral("PRAGMA freelist_count")));
    const double usedBytes = std::max(1.0, pageSize * usedPages);
    {
        ProgressHook hook(*connection, progress,
                          [&] { return std::min(0.99, double(QFileInfo(destination).size()) / usedBytes); });
        try {
            vacuumInto(*connection, destination);
        } catch (const EngineError&) {
            hook.rethrow();
            throw;
        }
    }
    connection->close();
    syncFile(destination);
    if (progress) {
        try {
            progress(1.0);
        } catch (...) {
            QFile::remove(destination);
            throw;
        }
    }
}

RecordCounts emptyAndCompact(const QString& path, const QStringList& tables)
{
    auto db = OpenDatabase(path, FileKind::DataFile);
    emptyTables(*db, tables);
    auto connection = db->connection();
    // In place, through the journal: a program stopped in the middle leaves the file as it was.
    connection->exec(QStringLiteral("VACUUM"));
    const RecordCounts counts = countRecords(*connection);
    db->Close();
    return counts;
}

void emptyTables(Database& db, const QStringList& tables)
{
    if (db.inTransaction())
        throw EngineError(QStringLiteral("Tables can only be emptied outside a transaction."));
    auto connection = db.connection();
    QStringList names;
    for (const QString& table : tables) {
        const TableInfo* info = connection->table(table);
        if (!info)
            throw EngineError(
                errors::sentence(QStringLiteral("There is no table %1 in %2").arg(table, connection->label())));
        names << info->name;
    }
    const bool wholeRelation = names.contains(QStringLiteral("SITLOG"), Qt::CaseInsensitive)
                               && names.contains(QStringLiteral("BIRDS"), Qt::CaseInsensitive);
    // With the relation off, what eBird knew of the records would stay behind them: it goes too.
    if (wholeRelation) {
        for (const char* ebird : {kEbirdSiteTable, kEbirdBirdTable}) {
            const TableInfo* info = connection->table(QLatin1String(ebird));
            if (info && !names.contains(info->name, Qt::CaseInsensitive))
                names << info->name;
        }
    }
    // The relation is switched off only between the two statements of the pair it covers, and
    // back on whatever happens.
    if (wholeRelation)
        connection->exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        db.BeginTrans();
        try {
            for (const QString& name : names)
                db.executeSqlite(QStringLiteral("DELETE FROM [%1]").arg(name));
            db.CommitTrans();
        } catch (...) {
            if (db.inTransaction())
                db.Rollback();
            throw;
        }
    } catch (...) {
        if (wholeRelation && connection->isOpen())
            connection->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    if (wholeRelation)
        connection->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

} // namespace engine
