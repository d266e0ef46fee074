#pragma once

#include "Engine.h"
#include "EngineError.h"
#include "Statement.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <utility>

struct sqlite3;

namespace engine {

// How long a statement waits for a file that another program holds, in milliseconds.
constexpr int kBusyTimeout = 3000;

// The fields of one table as the engine needs them.
struct TableInfo {
    QString name;                          // as the file spells it
    QStringList columns;                   // in table order
    QStringList types;                     // declared types
    int keyColumn = -1;                    // RECNO when it is the table's row id (INTEGER PRIMARY KEY), else -1
    int column(const QString& name) const; // any letter case; -1 when missing
};

// One open database file: owns the sqlite3 handle, a cache of prepared statements and what the
// engine knows about the file's tables. Private to the engine; Database and every recordset of
// the file share it, so that closing the file reaches all of them.
class Connection {
public:
    // Opens `path` as SQLite (flags as for sqlite3_open_v2), sets the busy timeout, foreign keys
    // and the program's SQL functions. EngineError when SQLite cannot open it.
    static std::shared_ptr<Connection> open(const QString& path, FileKind kind, int flags);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& path() const { return m_path; }
    FileKind kind() const { return m_kind; }
    // "the data file "..."", for sentences.
    QString label() const;

    bool isOpen() const { return m_db != nullptr; }
    // EngineError "The data file "..." is closed." when it is.
    void checkOpen() const;
    // The handle of the open file (checkOpen first).
    sqlite3* handle() const;
    // Finalizes every statement, rolls back an unfinished transaction and closes the file.
    void close();

    // A prepared statement of SQLite text, kept in a small cache by its text.
    std::shared_ptr<Statement> prepare(const QString& sql);
    // A statement of the program's dialect: translated once, then kept in the cache by its
    // original text. EngineError for a text that holds more than one statement.
    std::shared_ptr<Statement> prepareDialect(const QString& sql);
    // A statement that is used once and not kept.
    std::unique_ptr<Statement> prepareOnce(const QString& sql);
    // Runs SQLite text once, with no values.
    void exec(const QString& sql);

    // The EngineError for the last failure on this file, whose result code is `code`.
    EngineError error(int code) const;
    EngineError error(const QString& text) const { return EngineError(text); }

    // The table named `name` in any letter case; nullptr when the file has none.
    const TableInfo* table(const QString& name);
    // Forgets what is known about the tables (after a change of the schema).
    void forgetSchema();

    // Changes whenever rows of the file may have changed through this connection (writes,
    // cascades, rollbacks), and when its last statement found the file changed by another
    // connection or program, so that recordsets know when a row they keep is old. Costs no
    // reading of the file.
    struct ChangeStamp {
        qint64 changes = -1;
        qint64 rollbacks = -1;
        unsigned int fileVersion = 0;
        bool operator==(const ChangeStamp&) const = default;
    };
    ChangeStamp changeStamp() const;
    // Counts the steps of statements on this connection. The change stamp can only move when a
    // statement ran, so a recordset that saw the same count need not ask for the stamp again.
    quint64 statementEpoch() const { return m_statementEpoch; }
    void statementStepped() { ++m_statementEpoch; }

    // Transactions, nested by savepoints.
    int transactionDepth() const { return m_transactionDepth; }
    void begin();
    void commit();
    void rollback();

    // Numbers the temporary tables of snapshots.
    qint64 nextSnapshotNumber() { return ++m_snapshotCounter; }

    // True while a file of the program is open at `path` (compact and repair refuse it).
    static bool isOpenInProgram(const QString& path);

private:
    Connection(sqlite3* db, const QString& path, FileKind kind);
    void dropStatements();
    void endAfterError();
    void playBackJournal();

    sqlite3* m_db;
    QString m_path;
    QString m_registryKey;
    FileKind m_kind;
    int m_transactionDepth = 0;
    qint64 m_rollbacks = 0;
    quint64 m_statementEpoch = 0;
    qint64 m_snapshotCounter = 0;

    // Most recently used first; the flag tells a dialect text from SQLite text.
    using CacheList = std::list<std::pair<std::pair<QString, bool>, std::shared_ptr<Statement>>>;
    std::shared_ptr<Statement> cached(const QString& sql, bool dialect);
    CacheList m_cache;
    QHash<QString, CacheList::iterator> m_sqliteIndex;
    QHash<QString, CacheList::iterator> m_dialectIndex;
    QHash<QString, TableInfo> m_tables; // by lower-case name
    bool m_tablesLoaded = false;
};

} // namespace engine
