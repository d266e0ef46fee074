#pragma once

#include "Value.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

struct sqlite3_stmt;

namespace engine {

class Connection;

// One prepared SQLite statement of a connection. Private to the engine.
//
// A use binds, steps and ends with reset() (the Use guard below does it), so that no statement
// keeps the file locked between two calls of the engine.
class Statement {
public:
    Statement(Connection& connection, sqlite3_stmt* handle, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const { return m_sql; }
    // True for CREATE, DROP and ALTER: the file's tables may change.
    bool changesSchema() const { return m_changesSchema; }
    bool isReadOnly() const;
    int columnCount() const;
    QString columnName(int column) const;
    int parameterCount() const;

    // Resets the statement and binds `params` to its placeholders in order; EngineError when their
    // number differs from the statement's.
    void bind(const QList<Value>& params);
    void bindAt(int position, const Value& value); // 1-based, as SQLite counts
    // Steps once: true when a row is ready, false when the statement is done. A failure resets
    // the statement and throws the EngineError that describes it.
    bool step();
    // Runs the statement to its end (rows, if any, are passed over).
    void run();
    Value column(int column) const;
    qint64 columnInteger(int column) const;
    void reset();

    // Ends the statement for good (the file is being closed).
    void finalize();

    // Resets the statement when a use of it ends, also by an exception.
    class Use {
    public:
        explicit Use(Statement& statement) : m_statement(statement) {}
        ~Use() { m_statement.reset(); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        Statement& m_statement;
    };

private:
    sqlite3_stmt* live() const;

    Connection& m_connection;
    sqlite3_stmt* m_handle;
    QString m_sql;
    bool m_changesSchema = false;
    std::vector<QByteArray> m_texts; // bound texts, kept until the statement is reset
};

} // namespace engine
