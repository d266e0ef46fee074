/*
 * Keeps the keys (RECNOs) of the rows, read once by a key query, and a cursor over that list.
 * Moves only change the cursor's position. currentRow reads a row's values when they are asked
 * for, and may first read several following rows into the cache in one statement. Adding and
 * deleting rows update the key list and the cursor together, so that the cursor's index always
 * refers to m_keys.
 */
#include "Dynaset.h"

#include "Errors.h"

#include <algorithm>

namespace engine {

Dynaset::Dynaset(std::shared_ptr<Connection> connection, const QString& source, const TableInfo& table,
                 const QString& keySql, const QList<Value>& params, KeyOrder order)
    : KeyedRecordset(std::move(connection), source, table)
{
    {
        auto statement = m_connection->prepare(keySql);
        Statement::Use use(*statement);
        statement->bind(params);
        // Reserving room up front avoids repeated growth while a large key query is read.
        m_keys.reserve(1024);
        while (statement->step())
            m_keys.push_back(statement->columnInteger(0));
    }
    // The sort is skipped when the keys already arrive in order, as they do when the query reads
    // them by RECNO.
    if (order == KeyOrder::Sorted && !std::is_sorted(m_keys.begin(), m_keys.end()))
        std::sort(m_keys.begin(), m_keys.end());
    m_cursor.first(count());

    QStringList places;
    // The batch statement always has exactly kAhead placeholders, so one statement text serves
    // every batch; readAhead fills a short key list up to that number.
    for (int i = 0; i < ReadStreak::kAhead; ++i)
        places << QStringLiteral("?");
    const QString keyColumn = quotedColumn(table.keyColumn);
    // The key column comes first in both statements, before the row's own columns.
    m_batchSql = QStringLiteral("SELECT %1, * FROM %2 WHERE %1 IN (%3)")
                     .arg(keyColumn, quotedTable(), places.join(QLatin1Char(',')));
    m_rangeSql = QStringLiteral("SELECT %1, * FROM %2 WHERE %1 BETWEEN ? AND ?").arg(keyColumn, quotedTable());
}

void Dynaset::MoveFirst()
{
    checkUsable();
    endEdit();
    m_cursor.first(count());
}

void Dynaset::MoveLast()
{
    checkUsable();
    endEdit();
    m_cursor.last(count());
}

void Dynaset::MoveNext()
{
    checkUsable();
    endEdit();
    if (!m_cursor.next(count()))
        throw EngineError(errors::sentence(
            QStringLiteral("There is no next record: the end of the records of %1 is reached").arg(subject())));
}

void Dynaset::MovePrevious()
{
    checkUsable();
    endEdit();
    if (!m_cursor.previous(count()))
        throw EngineError(errors::sentence(
            QStringLiteral("There is no previous record: the beginning of the records of %1 is reached")
                .arg(subject())));
}

void Dynaset::Move(qint64 rows)
{
    checkUsable();
    endEdit();
    m_cursor.move(rows, count());
}

bool Dynaset::Eof() const
{
    checkUsable();
    return m_cursor.eof(count());
}

bool Dynaset::Bof() const
{
    checkUsable();
    return m_cursor.bof(count());
}

qint64 Dynaset::RecordCount() const
{
    checkUsable();
    return count();
}

qint64 Dynaset::currentKey() const
{
    if (!m_cursor.onRow(count()))
        noCurrentRecord();
    return m_keys[size_t(m_cursor.pos)];
}

QList<Value> Dynaset::currentRow() const
{
    const qint64 key = currentKey();
    // m_streak.step is fed the position at each read and returns the direction to read ahead in,
    // or 0 for none.
    const int direction = m_streak.step(m_cursor.pos);
    // Reading ahead happens only on a streak and a cache miss; otherwise rowByKey reads just this
    // row.
    if (direction != 0 && !isCached(key))
        readAhead(direction);
    return rowByKey(key);
}

void Dynaset::readAhead(int direction) const
{
    QList<Value> keys;
    keys.reserve(ReadStreak::kAhead);
    qint64 low = m_keys[size_t(m_cursor.pos)];
    qint64 high = low;
    // Walks from the current index in `direction` and stops at either end of the list or after
    // kAhead keys. For example, keys 5, 6, 7, 9 give low 5 and high 9; 9 - 5 = 4 is less than 2 *
    // 4 = 8, so one BETWEEN 5 AND 9 read is used.
    for (qint64 index = m_cursor.pos; index >= 0 && index < count() && keys.size() < ReadStreak::kAhead;
         index += direction) {
        const qint64 key = m_keys[size_t(index)];
        keys.append(Value(key));
        low = qMin(low, key);
        high = qMax(high, key);
    }
    // Rows in key order (a whole table, or most of one) are one stretch of the table: read it
    // in one sweep. Rows of the stretch that are not in this list are never asked for.
    if (high - low < 2 * qint64(keys.size())) {
        readRowsAhead(m_rangeSql, {Value(low), Value(high)});
        return;
    }
    while (keys.size() < ReadStreak::kAhead) // one statement for every batch: the last key again
        keys.append(keys.constLast());
    readRowsAhead(m_batchSql, keys);
}

qint64 Dynaset::AbsolutePosition() const
{
    checkUsable();
    return m_cursor.onRow(count()) ? m_cursor.pos : -1;
}

Position Dynaset::Bookmark() const
{
    checkUsable();
    const qint64 key = currentKey();
    return Position{key, m_cursor.pos};
}

void Dynaset::SetBookmark(const Position& mark)
{
    checkUsable();
    qint64 index = -1;
    // The hint is the row's index when the bookmark was taken; if that index still holds the key,
    // no search is needed.
    if (mark.hint >= 0 && mark.hint < count() && m_keys[size_t(mark.hint)] == mark.key) {
        index = mark.hint;
    } else if (mark.isValid()) {
        // Rows deleted before the mark moved it towards the front.
        const qint64 from = qBound<qint64>(0, mark.hint, count());
        // The search runs backwards from index from - 1. With 10 keys and from 4, rbegin() + 6
        // points at index 3; a match at index 2 gives rend() - found = 3, hence index 2.
        auto found = std::find(m_keys.rbegin() + (count() - from), m_keys.rend(), mark.key);
        if (found != m_keys.rend()) {
            index = qint64(m_keys.rend() - found) - 1;
        } else {
            // A key not found at or before the hint is searched for after it.
            auto after = std::find(m_keys.begin() + from, m_keys.end(), mark.key);
            if (after != m_keys.end())
                index = qint64(after - m_keys.begin());
        }
    }
    if (index < 0)
        throw EngineError(QStringLiteral("The record has been deleted."));
    endEdit();
    m_cursor.at = ListCursor::At::Row;
    m_cursor.pos = index;
}

void Dynaset::rowAdded(qint64 key)
{
    // A new row joins at the end; the current row stays what it was before AddNew.
    m_keys.push_back(key);
    // A cursor past the end stays past the new last row, so Eof remains true.
    if (m_cursor.at == ListCursor::At::Eof)
        m_cursor.pos = count();
    m_lastModified = Position{key, count() - 1};
}

void Dynaset::rowDeleted(qint64 key)
{
    Q_UNUSED(key);
    const qint64 index = m_cursor.pos;
    // The deleted row is taken to be the current one: its index is the cursor's position, and
    // `key` is not used.
    m_keys.erase(m_keys.begin() + index);
    m_cursor.removed(index, count());
}

} // namespace engine
