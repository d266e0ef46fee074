#pragma once

#include "KeyedRecordset.h"

#include <vector>

namespace engine {

// A dynaset over one table ("SELECT * FROM T [WHERE ...] [ORDER BY ...]"): the RECNOs of its rows
// in statement order, read by one key query; a row's values are read only when the cursor stands
// on it and they are asked for. New rows join at the end; deleted rows leave the list. A row
// deleted meanwhile through another recordset is reported when read. Private to the engine.
class Dynaset : public KeyedRecordset {
public:
    // The order of the rows: as `keySql` gives the keys, or by key.
    enum class KeyOrder { AsRead, Sorted };

    // `keySql` selects the RECNOs (in statement order unless `order` is Sorted); `params` bind to it.
    Dynaset(std::shared_ptr<Connection> connection, const QString& source, const TableInfo& table,
            const QString& keySql, const QList<Value>& params, KeyOrder order = KeyOrder::AsRead);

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

protected:
    QList<Value> currentRow() const override;
    qint64 currentKey() const override;
    void rowAdded(qint64 key) override;
    void rowChanged(qint64 key) override { m_lastModified = Position{key, m_cursor.pos}; }
    void rowDeleted(qint64 key) override;

private:
    qint64 count() const { return qint64(m_keys.size()); }
    // Reads the rows that follow the current one in `direction` into the cache, in one statement.
    void readAhead(int direction) const;

    std::vector<qint64> m_keys;
    QString m_batchSql;
    QString m_rangeSql;
    mutable ReadStreak m_streak;
    ListCursor m_cursor;
};

} // namespace engine
