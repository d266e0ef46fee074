#include "TableRecordset.h"

#include "Errors.h"

namespace engine {

TableRecordset::TableRecordset(std::shared_ptr<Connection> connection, const TableInfo& table)
    : KeyedRecordset(std::move(connection), table.name, table)
{
    // A new recordset starts on the first row, or at Bof with m_empty set when the table has no
    // rows.
    MoveFirst();
}

QString TableRecordset::indexExpression() const
{
    // With no index the expression is RECNO itself, so the orderings "field, RECNO" reduce to
    // plain RECNO order.
    return quotedColumn(m_indexColumn < 0 ? table().keyColumn : m_indexColumn);
}

bool TableRecordset::standOn(const QString& where, const QString& order, const QList<Value>& params)
{
    // Builds "SELECT <key>, <field> FROM <table> WHERE <where> ORDER BY <order> LIMIT 1"; column 0
    // is the RECNO and column 1 the index value.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3%4 ORDER BY %5 LIMIT 1")
                            .arg(quotedColumn(table().keyColumn), indexExpression(), quotedTable(),
                                 where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, order);
    auto statement = m_connection->prepare(sql);
    Statement::Use use(*statement);
    statement->bind(params);
    // When no row is found, m_key, m_indexValue and m_at keep the old position, so callers can
    // chain further tries with ||.
    if (!statement->step())
        return false;
    m_key = statement->columnInteger(0);
    m_indexValue = statement->column(1);
    m_at = At::Row;
    return true;
}

// The neighbours of (value, RECNO) in index order. NULLs sort first; rows with equal values follow
// each other in RECNO order. Each query is a range seek in the index on (field, RECNO).
bool TableRecordset::stepForward()
{
    const QString key = quotedColumn(table().keyColumn);
    const QString ascending = QStringLiteral("%1, %2").arg(indexExpression(), key);
    // In RECNO order the next row is simply the smallest larger RECNO.
    if (m_indexColumn < 0)
        return standOn(key + QStringLiteral(" > ?"), key, {Value(m_key)});
    const QString field = indexExpression();
    // From a Null, later Nulls come first, then the first non-Null in (field, RECNO) order.
    // Example rows (Null,1), (Null,4), (3,2): from (Null,4) the first query finds nothing and the
    // second stands on (3,2).
    if (m_indexValue.isNull()) {
        return standOn(QStringLiteral("%1 IS NULL AND %2 > ?").arg(field, key), key, {Value(m_key)})
               || standOn(QStringLiteral("%1 IS NOT NULL").arg(field), ascending, {});
    }
    // First the same value with a larger RECNO, else the lowest greater value.
    return standOn(QStringLiteral("%1 = ? AND %2 > ?").arg(field, key), key, {m_indexValue, Value(m_key)})
           || standOn(QStringLiteral("%1 > ?").arg(field), ascending, {m_indexValue});
}

bool TableRecordset::stepBackward()
{
    const QString key = quotedColumn(table().keyColumn);
    const QString descending = QStringLiteral("%1 DESC, %2 DESC").arg(indexExpression(), key);
    const QString keyDescending = key + QStringLiteral(" DESC");
    if (m_indexColumn < 0)
        return standOn(key + QStringLiteral(" < ?"), keyDescending, {Value(m_key)});
    const QString field = indexExpression();
    // Nulls sort first, so before a Null only Nulls with a smaller RECNO can come.
    if (m_indexValue.isNull())
        return standOn(QStringLiteral("%1 IS NULL AND %2 < ?").arg(field, key), keyDescending, {Value(m_key)});
    // Tried in turn: the same value with a smaller RECNO, then the largest smaller value, then the
    // Null rows from the highest RECNO down.
    return standOn(QStringLiteral("%1 = ? AND %2 < ?").arg(field, key), keyDescending, {m_indexValue, Value(m_key)})
           || standOn(QStringLiteral("%1 < ?").arg(field), descending, {m_indexValue})
           || standOn(QStringLiteral("%1 IS NULL").arg(field), keyDescending, {});
}

void TableRecordset::leaveEdit()
{
    // A move gives up a pending AddNew or Edit, as it always has.
    endEdit();
    // Every move that leaves an edit also clears NoMatch from an earlier Seek.
    m_noMatch = false;
}

void TableRecordset::MoveFirst()
{
    checkUsable();
    leaveEdit();
    const QString key = quotedColumn(table().keyColumn);
    // An empty WHERE with the ascending order gives the first row; m_empty records a table with no
    // rows, which Eof() and Bof() both report.
    m_empty = !standOn(QString(), QStringLiteral("%1, %2").arg(indexExpression(), key), {});
    if (m_empty)
        m_at = At::Bof;
}

void TableRecordset::MoveLast()
{
    checkUsable();
    leaveEdit();
    const QString key = quotedColumn(table().keyColumn);
    m_empty = !standOn(QString(), QStringLiteral("%1 DESC, %2 DESC").arg(indexExpression(), key), {});
    if (m_empty)
        m_at = At::Eof;
}

void TableRecordset::MoveNext()
{
    checkUsable();
    switch (m_at) {
    case At::Eof:
        throw EngineError(
            errors::sentence(QStringLiteral("There is no next record: the end of %1 is reached").arg(subject())));
    case At::Nowhere:
        noCurrentRecord();
    // From Bof the next record is the first; MoveFirst also gives up a pending edit.
    case At::Bof:
        MoveFirst();
        if (m_empty)
            throw EngineError(errors::sentence(QStringLiteral("There is no next record: %1 is empty").arg(subject())));
        return;
    case At::Row:
    case At::Gap:
        // At a Gap, m_key and m_indexValue still hold the deleted row's values, so the step finds
        // its neighbours from that place.
        leaveEdit();
        if (!stepForward())
            m_at = At::Eof;
        // Reaching Eof here does not mean the table is empty, so m_empty is cleared.
        m_empty = false;
        return;
    }
}

void TableRecordset::MovePrevious()
{
    checkUsable();
    switch (m_at) {
    case At::Bof:
        throw EngineError(errors::sentence(
            QStringLiteral("There is no previous record: the beginning of %1 is reached").arg(subject())));
    case At::Nowhere:
        noCurrentRecord();
    case At::Eof:
        MoveLast();
        if (m_empty)
            throw EngineError(
                errors::sentence(QStringLiteral("There is no previous record: %1 is empty").arg(subject())));
        return;
    case At::Row:
    case At::Gap:
        leaveEdit();
        if (!stepBackward())
            m_at = At::Bof;
        m_empty = false;
        return;
    }
}

void TableRecordset::Move(qint64 rows)
{
    checkUsable();
    // A move by zero rows changes nothing, not even a pending edit.
    if (rows == 0)
        return;
    if (m_at == At::Nowhere)
        noCurrentRecord();
    leaveEdit();
    qint64 steps = rows > 0 ? rows : -rows;
    // From Bof, landing on the first row counts as one step; Move(3) calls MoveFirst and then
    // steps forward twice, reaching the third row.
    if (rows > 0 && m_at == At::Bof) {
        MoveFirst();
        if (m_empty)
            return;
        --steps;
    } else if (rows < 0 && m_at == At::Eof) {
        MoveLast();
        if (m_empty)
            return;
        --steps;
    } else if ((rows > 0 && m_at == At::Eof) || (rows < 0 && m_at == At::Bof)) {
        return;
    }
    for (; steps > 0; --steps) {
        // Running out of rows stops at Eof or Bof; the last row reached stays in m_key for moves
        // back.
        if (!(rows > 0 ? stepForward() : stepBackward())) {
            m_at = rows > 0 ? At::Eof : At::Bof;
            return;
        }
    }
}

bool TableRecordset::Eof() const
{
    checkUsable();
    // After a Seek without a match (Nowhere), or on an empty table, Eof and Bof are both true.
    return m_at == At::Eof || m_at == At::Nowhere || m_empty;
}

bool TableRecordset::Bof() const
{
    checkUsable();
    return m_at == At::Bof || m_at == At::Nowhere || m_empty;
}

qint64 TableRecordset::RecordCount() const
{
    checkUsable();
    // The count is taken fresh from the file on each call and covers the whole table whatever the
    // index.
    auto statement = m_connection->prepare(QStringLiteral("SELECT count(*) FROM ") + quotedTable());
    Statement::Use use(*statement);
    statement->step();
    return statement->columnInteger(0);
}

qint64 TableRecordset::currentKey() const
{
    if (m_at != At::Row)
        noCurrentRecord();
    return m_key;
}

QList<Value> TableRecordset::currentRow() const
{
    return rowByKey(currentKey());
}

qint64 TableRecordset::AbsolutePosition() const
{
    checkUsable();
    // No ordinal position is kept, so -1 is returned.
    return -1;
}

Position TableRecordset::Bookmark() const
{
    checkUsable();
    // The position is the RECNO with -1 as the second part; currentKey() hands any position other
    // than Row to noCurrentRecord().
    return Position{currentKey(), -1};
}

void TableRecordset::SetBookmark(const Position& mark)
{
    checkUsable();
    // The row is read first, because later steps need its value in the indexed field to continue
    // from the right place.
    const QList<Value> row = rowByKey(mark.key);
    leaveEdit();
    m_key = mark.key;
    m_indexValue = m_indexColumn < 0 ? Value(mark.key) : row.value(m_indexColumn);
    m_at = At::Row;
    m_empty = false;
}

void TableRecordset::SetIndex(const QString& indexName)
{
    checkUsable();
    // A blank name, after trimming, returns to RECNO order without touching the file.
    const QString name = indexName.trimmed();
    int column = -1;
    if (!name.isEmpty()) {
        // The data file's index names are kept in SQLite as "<TABLE>_<NAME>".
        QString sqliteName;
        {
            // Matches either "<TABLE>_<NAME>" or the bare name, ignoring case; the ORDER BY puts
            // rows where the bare name matches (1) after the others (0), so for table Birds and
            // index Date, "Birds_Date" wins over "Date".
            auto find = m_connection->prepare(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE "
                               "AND (name = (?1 || '_' || ?2) COLLATE NOCASE OR name = ?2 COLLATE NOCASE) "
                               "ORDER BY (name = ?2 COLLATE NOCASE)"));
            Statement::Use use(*find);
            // ?1 and ?2 are reused in the query, so exactly two values are bound.
            find->bind({table().name, name});
            if (!find->step())
                throw EngineError(errors::sentence(QStringLiteral("Table %1 has no index %2").arg(table().name, name)));
            sqliteName = find->column(0).toText();
        }
        auto info = m_connection->prepare(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
        Statement::Use use(*info);
        info->bind({sqliteName});
        // Only the index's first column, in seqno order, is used; a Null name there means the
        // index is on an expression.
        if (!info->step() || info->column(0).isNull())
            throw EngineError(
                errors::sentence(QStringLiteral("The index %1 of table %2 cannot be used: it is not on a field")
                                     .arg(name, table().name)));
        column = table().column(info->column(0).toText());
        // An index on RECNO itself is the same as RECNO order.
        if (column == table().keyColumn)
            column = -1;
    }
    // Read before leaveEdit(), which might otherwise change the position this test relies on.
    const bool onRow = m_at == At::Row;
    m_indexColumn = column;
    m_indexName = name;
    leaveEdit();
    if (onRow) {
        // The current row stays current; only the order around it changes.
        const auto row = findRow(m_key);
        if (row)
            m_indexValue = m_indexColumn < 0 ? Value(m_key) : row->value(m_indexColumn);
        else
            m_at = At::Gap;
    }
}

void TableRecordset::Seek(const QString& comparison, const Value& key)
{
    checkUsable();
    // Any non-blank index name counts, even one whose column is RECNO.
    if (m_indexName.isEmpty())
        throw EngineError(
            errors::sentence(QStringLiteral("Seek needs an index: set the index of table %1 first").arg(table().name)));
    leaveEdit();
    const QString op = comparison.trimmed();
    const QString field = indexExpression();
    const QString recno = quotedColumn(table().keyColumn);
    const QString ascending = QStringLiteral("%1, %2").arg(field, recno);
    const QString descending = QStringLiteral("%1 DESC, %2 DESC").arg(field, recno);
    bool found = false;
    // The comparison is pasted into the SQL text, so only these five spellings are let through.
    if (op != QLatin1String("=") && op != QLatin1String("<") && op != QLatin1String("<=") && op != QLatin1String(">")
        && op != QLatin1String(">="))
        throw EngineError(errors::sentence(
            QStringLiteral("Seek takes one of the comparisons =, <, <=, > and >=, not \"%1\"").arg(comparison)));
    // With a Null key and any other comparison, found stays false and the Seek reports no match.
    if (key.isNull()) {
        // Only "=" finds Null keys; nothing is less or greater than Null.
        if (op == QLatin1String("="))
            found = standOn(field + QStringLiteral(" IS NULL"), recno, {});
    } else if (op == QLatin1String("=")) {
        found = standOn(field + QStringLiteral(" = ?"), ascending, {key});
    } else if (op.startsWith(QLatin1Char('>'))) {
        // Example index values 1, 3, 3, 5: ">" 3 stands on 5, and ">=" 3 on the 3 with the lower
        // RECNO.
        found = standOn(QStringLiteral("%1 %2 ?").arg(field, op), ascending, {key});
    } else {
        // "<" and "<=" search from the end of the index backwards.
        found = standOn(QStringLiteral("%1 %2 ?").arg(field, op), descending, {key});
    }
    // A failed Seek leaves the cursor Nowhere, where Eof, Bof and NoMatch are all true.
    m_noMatch = !found;
    m_empty = false;
    if (!found)
        m_at = At::Nowhere;
}

void TableRecordset::rowAdded(qint64 key)
{
    // The current row stays what it was before AddNew.
    m_lastModified = Position{key, -1};
}

void TableRecordset::rowChanged(qint64 key)
{
    // After an edit to the current row its index value is read again, so the next step starts from
    // the row's new place in the order.
    if (m_at == At::Row && key == m_key) {
        const auto row = findRow(key);
        if (row)
            m_indexValue = m_indexColumn < 0 ? Value(key) : row->value(m_indexColumn);
    }
}

void TableRecordset::rowDeleted(qint64 key)
{
    // A deleted current row becomes a Gap; its RECNO and index value stay so that moves go on from
    // where it stood.
    if (m_at == At::Row && key == m_key)
        m_at = At::Gap;
}

} // namespace engine
