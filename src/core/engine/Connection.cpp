#include "Connection.h"

#include "Dialect.h"
#include "Errors.h"
#include "SqlFunctions.h"
#include "SqlText.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace engine {

namespace {

// Prepared statements kept per file: the engine's own and the most recent Execute texts.
constexpr int kCacheSize = 96;

// Open files of the program by canonical path, with how often each is open.
QHash<QString, int>& openFiles()
{
    static QHash<QString, int> files;
    return files;
}

QString registryKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

int TableInfo::column(const QString& columnName) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(columnName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::shared_ptr<Connection> Connection::open(const QString& path, FileKind kind, int flags)
{
    sqlite3* db = nullptr;
    const QByteArray name = path.toUtf8();
    // The program uses each open file from one thread only, so SQLite need not lock the
    // connection around every call (reading a field of a row would otherwise take a lock).
    const int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw errors::errorFromSqlite(code, message, errors::fileLabel(path, kind));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeout);
    // A double-quoted word is always a name: a misspelt [name] must fail, not turn into a text.
    // (The dialect's "text" literals are rewritten to single quotes before they get here.)
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    std::shared_ptr<Connection> connection(new Connection(db, path, kind));
    // The relation relDeleteBirds is enforced on every open.
    connection->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    registerSqlFunctions(db);
    return connection;
}

Connection::Connection(sqlite3* db, const QString& path, FileKind kind)
    : m_db(db)
    , m_path(path)
    , m_registryKey(registryKey(path))
    , m_kind(kind)
{
    ++openFiles()[m_registryKey];
}

Connection::~Connection()
{
    close();
}

bool Connection::isOpenInProgram(const QString& path)
{
    return openFiles().value(registryKey(path)) > 0;
}

QString Connection::label() const
{
    return errors::fileLabel(m_path, m_kind);
}

void Connection::checkOpen() const
{
    if (!m_db)
        throw EngineError(errors::sentence(label() + QStringLiteral(" is closed")));
}

sqlite3* Connection::handle() const
{
    checkOpen();
    return m_db;
}

void Connection::dropStatements()
{
    for (auto& entry : m_cache)
        entry.second->finalize();
    m_cache.clear();
    m_sqliteIndex.clear();
    m_dialectIndex.clear();
}

void Connection::close()
{
    if (!m_db)
        return;
    dropStatements();
    // An unfinished transaction is rolled back by the close itself; statements that are still
    // alive somewhere keep the handle until they are finalized (sqlite3_close_v2).
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_transactionDepth = 0;
    m_tables.clear();
    m_tablesLoaded = false;
    auto& files = openFiles();
    if (--files[m_registryKey] <= 0)
        files.remove(m_registryKey);
}

std::unique_ptr<Statement> Connection::prepareOnce(const QString& sql)
{
    sqlite3* db = handle();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        const EngineError failure = error(sqlite3_extended_errcode(db));
        sqlite3_finalize(stmt);
        throw failure;
    }
    auto statement = std::make_unique<Statement>(*this, stmt, sql);
    if (!stmt) // blank text or only a comment
        throw EngineError(QStringLiteral("The statement is empty."));
    if (tail && !sqltext::isBlank(QString::fromUtf8(tail)))
        throw EngineError(QStringLiteral("Only one statement can be run at a time; the text holds more than one."));
    return statement;
}

std::shared_ptr<Statement> Connection::cached(const QString& sql, bool dialect)
{
    checkOpen();
    auto& index = dialect ? m_dialectIndex : m_sqliteIndex;
    if (auto found = index.find(sql); found != index.end()) {
        m_cache.splice(m_cache.begin(), m_cache, found.value());
        return m_cache.front().second;
    }
    std::shared_ptr<Statement> statement(prepareOnce(dialect ? dialect::translate(sql) : sql).release());
    m_cache.emplace_front(std::make_pair(sql, dialect), statement);
    index.insert(sql, m_cache.begin());
    while (int(m_cache.size()) > kCacheSize) {
        const auto& last = m_cache.back().first;
        (last.second ? m_dialectIndex : m_sqliteIndex).remove(last.first);
        m_cache.pop_back();
    }
    return statement;
}

std::shared_ptr<Statement> Connection::prepare(const QString& sql)
{
    return cached(sql, false);
}

std::shared_ptr<Statement> Connection::prepareDialect(const QString& sql)
{
    return cached(sql, true);
}

void Connection::exec(const QString& sql)
{
    auto statement = prepareOnce(sql);
    statement->run();
}

EngineError Connection::error(int code) const
{
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    return errors::errorFromSqlite(code, message, label());
}

const TableInfo* Connection::table(const QString& name)
{
    if (!m_tablesLoaded) {
        m_tables.clear();
        QStringList names;
        {
            auto list = prepareOnce(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
            while (list->step())
                names << list->column(0).toText();
        }
        auto columns = prepareOnce(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
        for (const QString& tableName : names) {
            TableInfo info;
            info.name = tableName;
            int primaryKeys = 0;
            int recnoKey = -1;
            columns->bind({tableName});
            while (columns->step()) {
                info.columns << columns->column(0).toText();
                info.types << columns->column(1).toText();
                if (columns->columnInteger(2) > 0) {
                    ++primaryKeys;
                    if (info.columns.last().compare(QLatin1String("RECNO"), Qt::CaseInsensitive) == 0
                        && info.types.last().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                        recnoKey = int(info.columns.size()) - 1;
                }
            }
            columns->reset();
            if (primaryKeys == 1)
                info.keyColumn = recnoKey;
            m_tables.insert(tableName.toLower(), info);
        }
        m_tablesLoaded = true;
    }
    auto found = m_tables.constFind(name.toLower());
    return found == m_tables.constEnd() ? nullptr : &found.value();
}

void Connection::forgetSchema()
{
    m_tablesLoaded = false;
    m_tables.clear();
}

Connection::ChangeStamp Connection::changeStamp() const
{
    if (!m_db)
        return {};
    // The pager's data version moves when a lock of the file finds it changed by someone else.
    unsigned int fileVersion = 0;
    sqlite3_file_control(m_db, nullptr, SQLITE_FCNTL_DATA_VERSION, &fileVersion); // the main file
    return {qint64(sqlite3_total_changes64(m_db)), m_rollbacks, fileVersion};
}

void Connection::begin()
{
    if (m_transactionDepth == 0)
        exec(QStringLiteral("BEGIN"));
    else
        exec(QStringLiteral("SAVEPOINT avilog_%1").arg(m_transactionDepth));
    ++m_transactionDepth;
}

void Connection::commit()
{
    checkOpen();
    if (m_transactionDepth > 0 && sqlite3_get_autocommit(m_db)) {
        // SQLite itself rolled the transaction back (a full disk, for one).
        ++m_rollbacks;
        endAfterError();
        throw EngineError(
            errors::sentence(QStringLiteral("The changes to %1 were rolled back after an error").arg(label())));
    }
    if (m_transactionDepth == 0)
        throw EngineError(errors::sentence(QStringLiteral("There is no transaction to commit on ") + label()));
    if (m_transactionDepth == 1)
        exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("RELEASE avilog_%1").arg(m_transactionDepth - 1));
    --m_transactionDepth;
}

void Connection::rollback()
{
    checkOpen();
    if (m_transactionDepth == 0)
        throw EngineError(errors::sentence(QStringLiteral("There is no transaction to roll back on ") + label()));
    ++m_rollbacks;
    if (sqlite3_get_autocommit(m_db)) { // already rolled back by SQLite after an error
        endAfterError();
        return;
    }
    if (m_transactionDepth == 1) {
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (const EngineError&) {
            endAfterError();
            throw;
        }
    } else {
        exec(QStringLiteral("ROLLBACK TO avilog_%1").arg(m_transactionDepth - 1));
        exec(QStringLiteral("RELEASE avilog_%1").arg(m_transactionDepth - 1));
    }
    --m_transactionDepth;
    // A rollback may undo a change of the schema too.
    forgetSchema();
    if (m_transactionDepth == 0)
        playBackJournal();
}

// The transaction is over after an error (SQLite rolled it back, or the rollback failed): what the
// schema was is read again, and the file on disk is made whole.
void Connection::endAfterError()
{
    m_transactionDepth = 0;
    forgetSchema();
    playBackJournal();
}

// After a write failed (a full disk), SQLite leaves the rollback journal beside the file until the
// next read plays it back: until then the file on disk may hold half the change, and a copy of the
// file alone is damaged. A read now makes the file whole before the failure is told.
void Connection::playBackJournal()
{
    try {
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const EngineError&) {
        // The disk refuses even that: the journal stays for the next open to play back.
    }
}

} // namespace engine
