#pragma once

#include "RecordsetBase.h"

namespace engine {

// The read-only result of any other statement (joins, aliases, aggregates), a fixed copy of its rows
// in statement order. A result of up to kMemoryBytes is read in one pass and kept in memory; a
// larger one, or one made inside a transaction (which a rollback undoes with the transaction), is
// written once into a temporary table of the file's temporary store (on disk, not in memory),
// numbered in statement order, and read by number when the cursor stands on them. The table is
// dropped when the recordset closes. Private to the engine.
class Snapshot : public RecordsetBase {
public:
    // `statement` is prepared SQLite text that returns rows; `fieldNames` its result columns.
    Snapshot(std::shared_ptr<Connection> connection, const QString& source, const std::shared_ptr<Statement>& statement,
             const QStringList& fieldNames, const QList<Value>& params);
    ~Snapshot() override;

    // About what a result kept in memory may take; a larger one goes to a temporary table.
    static constexpr qint64 kMemoryBytes = 8 * 1024 * 1024;

    Type type() const override { return Type::Dynaset; }

    void MoveFirst() override;
    void MoveLast() override;
    void MoveNext() override;
    void MovePrevious() override;
    void Move(qint64 rows) override;
    bool Eof() const override;
    bool Bof() const override;
    qint64 RecordCount() const override;

    Position Bookmark() const override;
    void SetBookmark(const Position& mark) override;
    qint64 AbsolutePosition() const override;
    Position LastModified() const override { return Position{}; }

    void AddNew() override
    {
        checkUsable();
        notChangeable();
    }
    void Edit() override
    {
        checkUsable();
        notChangeable();
    }
    void Update() override
    {
        checkUsable();
        notChangeable();
    }
    void Delete() override
    {
        checkUsable();
        notChangeable();
    }
    bool updatable() const override { return false; }

protected:
    QString subject() const override { return QStringLiteral("the query"); }
    QList<Value> currentRow() const override;
    void release() override;

private:
    // Reads every row of `sql` into m_rows; false (and m_rows empty) when they take more than
    // kMemoryBytes.
    bool readIntoMemory(Statement& statement, const QList<Value>& params);
    void writeTable(const QString& sql, const QList<Value>& params);

    bool m_inMemory = false;
    QList<QList<Value>> m_rows; // the rows kept in memory
    QString m_table;            // temp.snap_N
    QString m_rowSql;
    qint64 m_count = 0;
    ListCursor m_cursor;
};

} // namespace engine
