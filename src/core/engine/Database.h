#pragma once

#include "Engine.h"
#include "Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace engine {

class Connection; // private to the engine: owns the sqlite3 handle
class Recordset;
class Statement;

// An open database file. Closing it closes its recordsets: any later call on one of them is an
// EngineError ("... is closed"). Without Close(), the file stays open as long as the Database or
// one of its recordsets lives.
class Database {
public:
    explicit Database(std::shared_ptr<Connection> connection);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString path() const;
    FileKind kind() const;
    bool isOpen() const;

    // A table name opens a table-type recordset (Index, Seek, index order). Any other text is a
    // statement in the program's SQL dialect and opens a dynaset; only statements that return rows
    // are accepted. Parameters bind to "?" placeholders: text typed by a user is always bound,
    // never pasted into the statement.
    std::unique_ptr<Recordset> OpenRecordset(const QString& source, const QList<Value>& params = {});

    // Reads the rows of a statement in the program's SQL dialect one at a time, in order, and
    // passes each to `row` (its values in select-list order, the field names first to `names`
    // when given). Nothing of the result is kept, so any number of rows takes the memory of one;
    // `row` returns false to stop.
    void ForEachRow(const QString& sql, const QList<Value>& params,
                    const std::function<bool(const QList<Value>& values)>& row, QStringList* names = nullptr);

    // Runs an action statement (or DDL) in the program's SQL dialect; any failure is an EngineError.
    void Execute(const QString& sql, const QList<Value>& params = {});

    // The same two for the program's own statements, written in SQLite's SQL and run as they stand:
    // the dialect's translation is for text a user writes (saved queries, the SQL editor), never for
    // the program's INSERTs and SELECTs.
    void forEachSqliteRow(const QString& sql, const QList<Value>& params,
                          const std::function<bool(const QList<Value>& values)>& row);
    void executeSqlite(const QString& sql, const QList<Value>& params = {});
    // The first value of the first row of such a statement ("SELECT Count(*) ..."); Null when it
    // gives no row.
    Value sqliteValue(const QString& sql, const QList<Value>& params = {});

    // Rows changed by the last Execute.
    qint64 RecordsAffected() const;
    // The key (RECNO) of the record the last INSERT added on this file.
    qint64 lastInsertKey() const;

    // Transactions for bulk work. Prefer the Transaction guard below.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool inTransaction() const;

    void Close();

    // Names in the file, for checks and tools.
    QStringList tableNames() const;
    QStringList fieldNames(const QString& table) const;

    std::shared_ptr<Connection> connection() const { return m_connection; }

private:
    void readRows(Statement& statement, const QList<Value>& params,
                  const std::function<bool(const QList<Value>& values)>& row, QStringList* names);
    void run(Statement& statement, const QList<Value>& params);

    std::shared_ptr<Connection> m_connection;
    qint64 m_recordsAffected = 0;
};

// Scoped transaction: rolls back in its destructor unless commit() was called, so a failure never
// leaves half a change behind.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.BeginTrans(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.Rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_db.CommitTrans();
        m_done = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};

// A larger page cache for one bulk write (an import of a file's rows), the file's own size back when
// it ends. SQLite's default of 2 MB holds the upper pages of a few indexes only: a transaction that
// inserts into many indexes in an order of their own then writes pages out and reads them back
// over and over: a sixth of the processor time of an import of a million rows, most of it the system's.
class BulkCache {
public:
    static constexpr int kKib = 32 * 1024;
    explicit BulkCache(Database& db, int kib = kKib);
    ~BulkCache();
    BulkCache(const BulkCache&) = delete;
    BulkCache& operator=(const BulkCache&) = delete;

private:
    Database& m_db;
    qint64 m_before = 0;
};

} // namespace engine
