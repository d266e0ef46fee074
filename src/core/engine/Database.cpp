#include "Database.h"

#include "Connection.h"
#include "Dynaset.h"
#include "Errors.h"
#include "Recordset.h"
#include "Snapshot.h"
#include "SqlText.h"
#include "TableRecordset.h"

#include <sqlite3.h>

namespace engine {

namespace {

using sqltext::Token;
using sqltext::TokenKind;

bool isActionWord(const Token& token)
{
    static const char* const words[] = {"DELETE", "INSERT",   "UPDATE",  "REPLACE",   "CREATE",  "DROP",
                                        "ALTER",  "VACUUM",   "REINDEX", "ATTACH",    "DETACH",  "BEGIN",
                                        "COMMIT", "ROLLBACK", "END",     "SAVEPOINT", "RELEASE", "ANALYZE"};
    for (const char* word : words) {
        if (token.isWord(word))
            return true;
    }
    return false;
}

// The statement "SELECT * FROM <table> [WHERE ...] [ORDER BY ...]", taken apart. Anything else
// (joins, DISTINCT, GROUP BY, LIMIT, compounds, a select list) does not fit.
struct OneTableQuery {
    QString tableName; // unquoted
    QString tableText; // as written
    QString rest;      // "WHERE ... ORDER BY ..." as written, without a final ";"
    bool hasOrderBy = false;
};

std::optional<OneTableQuery> oneTableQuery(const QString& sql)
{
    QList<Token> tokens = sqltext::tokens(sql);
    if (!tokens.isEmpty() && tokens.last().isOperator(";"))
        tokens.removeLast();
    if (tokens.size() < 4 || !tokens[0].isWord("SELECT") || !tokens[1].isOperator("*") || !tokens[2].isWord("FROM")
        || (tokens[3].kind != TokenKind::Word && tokens[3].kind != TokenKind::QuotedName))
        return std::nullopt;
    OneTableQuery query;
    query.tableName = tokens[3].text;
    query.tableText = sql.mid(tokens[3].position, tokens[3].length);
    if (tokens.size() == 4)
        return query;
    const Token& after = tokens[4];
    if (!after.isWord("WHERE") && !after.isWord("ORDER"))
        return std::nullopt;
    int depth = 0;
    for (int i = 4; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.isOperator("("))
            ++depth;
        else if (token.isOperator(")"))
            --depth;
        else if (token.isOperator(";"))
            return std::nullopt;
        else if (depth == 0) {
            for (const char* word : {"LIMIT", "OFFSET", "UNION", "INTERSECT", "EXCEPT", "GROUP", "HAVING", "WINDOW"}) {
                if (token.isWord(word))
                    return std::nullopt;
            }
            if (token.isWord("ORDER"))
                query.hasOrderBy = true;
        }
    }
    query.rest = sql.mid(after.position, tokens.last().end() - after.position);
    return query;
}

[[noreturn]] void refuseAction(const Connection& connection)
{
    throw EngineError(errors::sentence(
        QStringLiteral("Only a query that returns records can be opened; this statement would change %1")
            .arg(connection.label())));
}

} // namespace

Database::Database(std::shared_ptr<Connection> connection) : m_connection(std::move(connection)) {}

// The file stays open while one of its recordsets still uses it; Close() ends them all at once.
Database::~Database() = default;

QString Database::path() const
{
    return m_connection->path();
}

FileKind Database::kind() const
{
    return m_connection->kind();
}

bool Database::isOpen() const
{
    return m_connection->isOpen();
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& source, const QList<Value>& params)
{
    m_connection->checkOpen();
    const QList<Token> tokens = sqltext::tokens(source);
    if (tokens.isEmpty())
        throw EngineError(QStringLiteral("A recordset needs a table name or a query; the text given is empty."));

    // A table name opens the table itself.
    if (tokens.size() == 1 && (tokens[0].kind == TokenKind::Word || tokens[0].kind == TokenKind::QuotedName)) {
        const QString name = tokens[0].text;
        const TableInfo* table = m_connection->table(name);
        if (!table)
            throw EngineError(
                errors::sentence(QStringLiteral("There is no table %1 in %2").arg(name, m_connection->label())));
        if (table->keyColumn < 0)
            throw EngineError(errors::sentence(
                QStringLiteral("Table %1 of %2 has no record number RECNO, so it cannot be opened as a table")
                    .arg(table->name, m_connection->label())));
        if (!params.isEmpty())
            throw EngineError(errors::sentence(QStringLiteral("Table %1 is opened without values").arg(table->name)));
        return std::make_unique<TableRecordset>(m_connection, *table);
    }

    // Anything else is a query; it is prepared but never run here unless it only reads.
    if (isActionWord(tokens[0]))
        refuseAction(*m_connection);
    auto statement = m_connection->prepareDialect(source);
    if (!statement->isReadOnly() || statement->columnCount() == 0)
        refuseAction(*m_connection);
    QStringList fieldNames;
    for (int i = 0; i < statement->columnCount(); ++i)
        fieldNames << statement->columnName(i);
    if (statement->parameterCount() != params.size())
        throw EngineError(errors::valueCountMismatch(statement->parameterCount(), params.size()));

    const QString sql = statement->sql();
    // Only "SELECT * FROM ..." can be one table's query; the look at the text's own first words
    // spares every other statement a second reading.
    const bool selectAll = tokens.size() >= 4 && tokens[0].isWord("SELECT") && tokens[1].isOperator("*")
                           && tokens[2].isWord("FROM");
    if (const auto query = selectAll ? oneTableQuery(sql) : std::nullopt) {
        const TableInfo* table = m_connection->table(query->tableName);
        if (table && table->keyColumn >= 0) {
            // Ties keep RECNO order, and a statement without an order gets RECNO order. That order is
            // made here rather than by SQLite: asked for it, SQLite reads the whole table in key
            // order, where the keys alone can come from a much smaller index that holds the fields
            // of the condition (a search of the bird names reads the name index, not every record).
            const QString key = query->tableText + QStringLiteral(".") + quoteName(table->columns[table->keyColumn]);
            QString keySql = QStringLiteral("SELECT %1 FROM %2 %3").arg(key, query->tableText, query->rest);
            if (query->hasOrderBy)
                keySql += QStringLiteral(", ") + key;
            std::shared_ptr<Statement> keyStatement;
            try {
                keyStatement = m_connection->prepare(keySql);
            } catch (const EngineError&) {
                // An order the key query cannot take (by column number, say): read it as a snapshot.
            }
            if (keyStatement)
                return std::make_unique<Dynaset>(m_connection, source, *table, keySql, params,
                                                 query->hasOrderBy ? Dynaset::KeyOrder::AsRead
                                                                   : Dynaset::KeyOrder::Sorted);
        }
    }

    return std::make_unique<Snapshot>(m_connection, source, statement, fieldNames, params);
}

void Database::ForEachRow(const QString& sql, const QList<Value>& params,
                          const std::function<bool(const QList<Value>& values)>& row, QStringList* names)
{
    m_connection->checkOpen();
    readRows(*m_connection->prepareDialect(sql), params, row, names);
}

void Database::forEachSqliteRow(const QString& sql, const QList<Value>& params,
                                const std::function<bool(const QList<Value>& values)>& row)
{
    m_connection->checkOpen();
    readRows(*m_connection->prepare(sql), params, row, nullptr);
}

Value Database::sqliteValue(const QString& sql, const QList<Value>& params)
{
    Value first;
    forEachSqliteRow(sql, params, [&first](const QList<Value>& values) {
        first = values.at(0);
        return false;
    });
    return first;
}

void Database::readRows(Statement& statement, const QList<Value>& params,
                        const std::function<bool(const QList<Value>& values)>& row, QStringList* names)
{
    if (!statement.isReadOnly() || statement.columnCount() == 0)
        refuseAction(*m_connection);
    const int count = statement.columnCount();
    if (names) {
        names->clear();
        for (int i = 0; i < count; ++i)
            names->append(statement.columnName(i));
    }
    Statement::Use use(statement);
    statement.bind(params);
    QList<Value> values(count);
    while (statement.step()) {
        for (int i = 0; i < count; ++i)
            values[i] = statement.column(i);
        if (!row(values))
            break;
    }
}

void Database::Execute(const QString& sql, const QList<Value>& params)
{
    run(*m_connection->prepareDialect(sql), params);
}

void Database::executeSqlite(const QString& sql, const QList<Value>& params)
{
    run(*m_connection->prepare(sql), params);
}

void Database::run(Statement& statement, const QList<Value>& params)
{
    sqlite3* db = m_connection->handle();
    const qint64 before = sqlite3_total_changes64(db);
    {
        Statement::Use use(statement);
        statement.bind(params);
        statement.run();
    }
    // Only rows the statement itself changed count (not those of a cascade); DDL changes none.
    m_recordsAffected = sqlite3_total_changes64(db) != before ? qint64(sqlite3_changes64(db)) : 0;
    if (statement.changesSchema())
        m_connection->forgetSchema();
}

qint64 Database::RecordsAffected() const
{
    return m_recordsAffected;
}

qint64 Database::lastInsertKey() const
{
    m_connection->checkOpen();
    return qint64(sqlite3_last_insert_rowid(m_connection->handle()));
}

void Database::BeginTrans()
{
    m_connection->begin();
}

void Database::CommitTrans()
{
    m_connection->commit();
}

void Database::Rollback()
{
    m_connection->rollback();
}

bool Database::inTransaction() const
{
    return m_connection->isOpen() && m_connection->transactionDepth() > 0;
}

void Database::Close()
{
    m_connection->close();
}

QStringList Database::tableNames() const
{
    auto statement = m_connection->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                          "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    Statement::Use use(*statement);
    QStringList names;
    while (statement->step())
        names << statement->column(0).toText();
    return names;
}

QStringList Database::fieldNames(const QString& table) const
{
    const TableInfo* info = m_connection->table(table);
    if (!info)
        throw EngineError(
            errors::sentence(QStringLiteral("There is no table %1 in %2").arg(table, m_connection->label())));
    return info->columns;
}

BulkCache::BulkCache(Database& db, int kib) : m_db(db)
{
    m_before = m_db.sqliteValue(QStringLiteral("PRAGMA cache_size")).toInteger();
    m_db.executeSqlite(QStringLiteral("PRAGMA cache_size = %1").arg(-qint64(kib)));
}

BulkCache::~BulkCache()
{
    // The pages past the usual size are freed; a file closed meanwhile has none to free.
    try {
        if (m_db.isOpen())
            m_db.executeSqlite(QStringLiteral("PRAGMA cache_size = %1").arg(m_before));
    } catch (...) {
    }
}

} // namespace engine
