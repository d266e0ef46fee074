#pragma once

#include "KeyedRecordset.h"

namespace engine {

// A table-type recordset: the rows of one table in the order of its current index (RECNO until
// SetIndex), ties in RECNO order. It keeps no rows: the cursor is the current row's (index value,
// RECNO), and each move asks the file for the neighbouring row, so the recordset is always current
// with the table. Private to the engine.
class TableRecordset : public KeyedRecordset {
public:
    TableRecordset(std::shared_ptr<Connection> connection, const TableInfo& table);

    Type type() const override { return Type::Table; }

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

    void SetIndex(const QString& indexName) override;
    QString Index() const override { return m_indexName; }
    void Seek(const QString& comparison, const Value& key) override;
    bool NoMatch() const override { return m_noMatch; }

protected:
    QList<Value> currentRow() const override;
    qint64 currentKey() const override;
    void rowAdded(qint64 key) override;
    void rowChanged(qint64 key) override;
    void rowDeleted(qint64 key) override;

private:
    // Before the first row, on a row, after the last, on the place of a deleted row (no row is
    // current, moves go on from there), or nowhere after a Seek without a match.
    enum class At { Bof, Row, Eof, Gap, Nowhere };

    // Runs a query for one (RECNO, index value) row; on a row, stands on it.
    bool standOn(const QString& where, const QString& order, const QList<Value>& params);
    bool stepForward();
    bool stepBackward();
    void leaveEdit();
    QString indexExpression() const;

    At m_at = At::Bof;
    qint64 m_key = -1;      // RECNO of the row the cursor stands on or came from
    Value m_indexValue;     // that row's value in the indexed field
    int m_indexColumn = -1; // -1: RECNO order
    QString m_indexName;
    bool m_noMatch = false;
    bool m_empty = false; // no row was found by the last move
};

} // namespace engine
