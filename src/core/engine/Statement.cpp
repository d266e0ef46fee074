/*
 * Wraps one prepared SQLite statement and turns SQLite's result codes into the engine's Values and
 * EngineErrors. The constructor notes whether the text opens with CREATE, DROP or ALTER. Every
 * call goes through live(), which throws once finalize() has dropped the handle. bind() resets the
 * statement first, then binds each value by its kind; texts are kept as UTF-8 in m_texts until the
 * next reset, so SQLite may read them in place. step() maps a row to true and the end to false,
 * and resets the statement before throwing on any other code.
 */
#include "Statement.h"

#include "Connection.h"
#include "Errors.h"
#include "SqlText.h"

#include <sqlite3.h>

namespace engine {

Statement::Statement(Connection& connection, sqlite3_stmt* handle, const QString& sql)
    : m_connection(connection)
    , m_handle(handle)
    , m_sql(sql)
{
    // Only the first 24 characters are tokenized; tokens() leaves out blanks and remarks, so the
    // first token is the statement's first keyword.
    const QList<sqltext::Token> tokens = sqltext::tokens(sql.left(24));
    m_changesSchema = !tokens.isEmpty()
                      && (tokens[0].isWord("CREATE") || tokens[0].isWord("DROP") || tokens[0].isWord("ALTER"));
}

Statement::~Statement()
{
    finalize();
}

void Statement::finalize()
{
    if (m_handle)
        sqlite3_finalize(m_handle);
    m_handle = nullptr;
    m_texts.clear();
}

sqlite3_stmt* Statement::live() const
{
    // A missing handle is first handed to the connection's checkOpen(); if that returns, the
    // statement's own message follows.
    if (!m_handle)
        m_connection.checkOpen();
    if (!m_handle) // a statement that outlived its file
        throw EngineError(QStringLiteral("The statement can no longer be used: its file was closed."));
    return m_handle;
}

bool Statement::isReadOnly() const
{
    return sqlite3_stmt_readonly(live()) != 0;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(live());
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(live(), column));
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(live());
}

void Statement::bind(const QList<Value>& params)
{
    sqlite3_stmt* stmt = live();
    // Resetting first clears earlier bindings and kept texts, so a statement stopped mid-run can
    // be bound again.
    reset();
    const int expected = sqlite3_bind_parameter_count(stmt);
    // SQLite counts the highest parameter index, so "?1 … ?1 … ?2" expects two values.
    if (expected != params.size())
        throw EngineError(errors::valueCountMismatch(expected, params.size()));
    for (int i = 0; i < params.size(); ++i)
        bindAt(i + 1, params[i]);
}

void Statement::bindAt(int position, const Value& value)
{
    sqlite3_stmt* stmt = live();
    int rc;
    // isInteger() is tested before isNumber(), which is also true for integers; only non-integer
    // numbers bind as doubles.
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt, position);
    } else if (value.isInteger()) {
        rc = sqlite3_bind_int64(stmt, position, value.toInteger());
    } else if (value.isNumber()) {
        rc = sqlite3_bind_double(stmt, position, value.toDouble());
    } else {
        // The text stays with the statement until its reset, so SQLite need not copy it.
        m_texts.push_back(value.toText().toUtf8());
        const QByteArray& text = m_texts.back();
        rc = sqlite3_bind_text(stmt, position, text.constData(), int(text.size()), SQLITE_STATIC);
    }
    if (rc != SQLITE_OK)
        throw m_connection.error(rc);
}

bool Statement::step()
{
    sqlite3_stmt* stmt = live();
    m_connection.statementStepped();
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is read before the reset, which can change the connection's error code.
    const EngineError failure = m_connection.error(sqlite3_extended_errcode(sqlite3_db_handle(stmt)));
    sqlite3_reset(stmt);
    throw failure;
}

void Statement::run()
{
    while (step()) {
    }
}

Value Statement::column(int column) const
{
    sqlite3_stmt* stmt = live();
    // A BLOB falls to the default branch and is read as text; sqlite3_column_bytes is called after
    // sqlite3_column_text so the length matches the text returned.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return Value(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
        return Value();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return Value(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    }
}

qint64 Statement::columnInteger(int column) const
{
    return sqlite3_column_int64(live(), column);
}

void Statement::reset()
{
    // The kept texts are cleared even when the handle is already finalized.
    if (m_handle) {
        sqlite3_reset(m_handle);
        sqlite3_clear_bindings(m_handle);
    }
    m_texts.clear();
}

} // namespace engine
