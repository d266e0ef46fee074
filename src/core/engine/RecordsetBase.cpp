/*
 * Implements the shared half of every recordset: finding fields by name, giving field values from
 * the current row or from a pending AddNew or Edit, chunk reads and writes, closing, and a row
 * cache keyed by record key. Subclasses supply currentRow, subject, checkSettable and release, and
 * read rows through readRow, readExistingRow or readRowsAhead. The cache is dropped whenever the
 * connection's change stamp moves, and the stamp is fetched at most once per statement epoch.
 * ListCursor keeps a position in a numbered list; the caller passes the list's current count on
 * every call.
 */
#include "RecordsetBase.h"

#include "Connection.h"
#include "Errors.h"
#include "Sentences.h"

namespace engine {

RecordsetBase::RecordsetBase(std::shared_ptr<Connection> connection, const QString& source,
                             const QStringList& fieldNames)
    : m_connection(std::move(connection))
    , m_source(source)
    , m_fieldNames(fieldNames)
{
    // With duplicate names in any letter case the first wins: fields "Name" and "NAME" both map
    // "name" to 0.
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        const QString key = m_fieldNames[i].toLower();
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);
    }
}

RecordsetBase::~RecordsetBase() = default;

void RecordsetBase::checkUsable() const
{
    // The file is checked first, so a closed file is reported even when the recordset is closed
    // too.
    m_connection->checkOpen();
    if (m_closed)
        throw EngineError(errors::sentence(QStringLiteral("The recordset of %1 is closed").arg(subject())));
}

int RecordsetBase::fieldIndex(const QString& name) const
{
    // Trimmed and lower-cased, so " Recno " finds "RECNO".
    const auto found = m_fieldIndex.constFind(name.trimmed().toLower());
    if (found == m_fieldIndex.constEnd())
        throw EngineError(errors::sentence(QStringLiteral("There is no field %1 in %2").arg(name, subject())));
    return found.value();
}

int RecordsetBase::FieldCount() const
{
    return int(m_fieldNames.size());
}

QString RecordsetBase::FieldName(int index) const
{
    if (index < 0 || index >= m_fieldNames.size())
        throw EngineError(errors::sentence(
            QStringLiteral("There is no field number %1 in %2: it has %3")
                .arg(index)
                .arg(subject())
                .arg(sentences::counted(m_fieldNames.size(), QStringLiteral("field"), QStringLiteral("fields")))));
    return m_fieldNames[index];
}

Value RecordsetBase::Fields(const QString& name) const
{
    checkUsable();
    return Fields(fieldIndex(name));
}

Value RecordsetBase::Fields(int index) const
{
    checkUsable();
    if (index < 0 || index >= m_fieldNames.size())
        FieldName(index); // the sentence for a number out of range
    // During an edit a value set since AddNew or Edit wins; otherwise an added row reads as Null
    // and an edited one as its base row (a default Value past the base's end).
    if (m_editMode != EditMode::None) {
        const auto pending = m_pending.constFind(index);
        if (pending != m_pending.constEnd())
            return pending.value();
        if (m_editMode == EditMode::Add)
            return Value();
        return m_editBase.value(index);
    }
    return currentRow().value(index);
}

// By default every field is refused, which makes the recordset read-only; changeable recordsets
// override this.
void RecordsetBase::checkSettable(int) const
{
    notChangeable();
}

void RecordsetBase::SetField(const QString& name, const Value& value)
{
    checkUsable();
    const int index = fieldIndex(name);
    // Checked before the edit mode, so a read-only recordset reports that it cannot be changed
    // even without AddNew.
    checkSettable(index);
    if (m_editMode == EditMode::None)
        throw EngineError(errors::sentence(
            QStringLiteral("Field %1 of %2 can only be set after AddNew or Edit").arg(m_fieldNames[index], subject())));
    // A second SetField of one field replaces the first value.
    m_pending.insert(index, value);
}

void RecordsetBase::AppendChunk(const QString& name, const QString& text)
{
    checkUsable();
    const int index = fieldIndex(name);
    // Read through Fields, so successive appends build on each other: "a" then "b" gives "ab".
    const Value current = Fields(index);
    SetField(name, Value(current.toText() + text));
}

QString RecordsetBase::GetChunk(const QString& name, qint64 offset, qint64 bytes) const
{
    const Value value = Fields(name);
    if (value.isNull() || bytes <= 0)
        return QString();
    const QByteArray utf8 = value.toText().toUtf8();
    const qint64 size = utf8.size();
    // A UTF-8 continuation byte has the form 10xxxxxx; the `at < size` test makes the end of the
    // text count as a boundary.
    auto isContinuation = [&](qint64 at) { return at < size && (quint8(utf8[at]) & 0xC0) == 0x80; };
    qint64 begin = qMax<qint64>(0, offset);
    while (begin < size && isContinuation(begin)) // never start inside a character
        ++begin;
    if (begin >= size)
        return QString();
    // In "aéb" (bytes 61 C3 A9 62), offset 0 and 2 bytes gives end 2, which falls on A9, so end
    // moves back to 1 and the result is "a"; offset 1 moves begin to 2.
    qint64 end = qMin(size, begin + bytes);
    while (end > begin && isContinuation(end)) // nor end inside one
        --end;
    return QString::fromUtf8(utf8.constData() + begin, end - begin);
}

void RecordsetBase::CancelUpdate()
{
    checkUsable();
    endEdit();
}

void RecordsetBase::SetIndex(const QString&)
{
    checkUsable();
    throw EngineError(errors::sentence(QStringLiteral("Only a recordset opened on a table has an index; %1 is a query")
                                           .arg(m_source.simplified().left(60))));
}

void RecordsetBase::Seek(const QString&, const Value&)
{
    checkUsable();
    throw EngineError(errors::sentence(QStringLiteral("Seek works only on a recordset opened on a table; %1 is a query")
                                           .arg(m_source.simplified().left(60))));
}

// Repeat closes are no-ops. A pending edit and every cached row are dropped, and the recordset
// counts as closed even when release fails or the file is already closed.
void RecordsetBase::Close()
{
    if (m_closed)
        return;
    m_editMode = EditMode::None;
    m_pending.clear();
    forgetCache({});
    if (m_connection->isOpen()) {
        try {
            release();
        } catch (const EngineError&) {
            // The file keeps working; what could not be freed goes with the file's close.
        }
    }
    m_closed = true;
}

void RecordsetBase::checkCacheStamp() const
{
    // Comparing epochs first limits the stamp to one fetch per statement; m_checkedEpoch starts at
    // ~0, so the first check always fetches it.
    const quint64 epoch = m_connection->statementEpoch();
    if (epoch == m_checkedEpoch)
        return;
    m_checkedEpoch = epoch;
    const auto stamp = m_connection->changeStamp();
    if (stamp != m_cacheStamp)
        forgetCache(stamp);
}

void RecordsetBase::forgetRows() const
{
    forgetCache(m_connection->changeStamp());
}

std::optional<QList<Value>> RecordsetBase::Reread()
{
    checkUsable();
    // Emptying the cache first makes currentRow read the file; the row it reads stays cached for
    // later reads.
    forgetRows();
    try {
        return currentRow();
    } catch (const EngineError& error) {
        // Only a deleted record becomes an empty result; any other error still propagates.
        if (error.cause() == EngineError::Cause::Deleted)
            return std::nullopt;
        throw;
    }
}

void RecordsetBase::forgetCache(const Connection::ChangeStamp& stamp) const
{
    m_rowCache.clear();
    m_hasLastRow = false;
    m_lastRow.clear();
    m_cacheStamp = stamp;
}

std::optional<QList<Value>> RecordsetBase::readRow(const QString& rowSql, qint64 key) const
{
    // Checked first so a row cached before a change elsewhere is never returned; then the last
    // row, the cache and finally one statement are tried in that order.
    checkCacheStamp();
    if (m_hasLastRow && key == m_lastKey)
        return m_lastRow;
    const auto cached = m_rowCache.constFind(key);
    if (cached != m_rowCache.constEnd()) {
        rememberLastRow(key, cached.value());
        return cached.value();
    }

    auto statement = m_connection->prepare(rowSql);
    Statement::Use use(*statement);
    statement->bind({Value(key)});
    ++m_rowsRead;
    const bool found = statement->step();
    // This read may have been the first to see another program's change: what the cache holds
    // is then older than the row read.
    checkCacheStamp();
    if (!found)
        return std::nullopt;
    QList<Value> row;
    const int columns = statement->columnCount();
    row.reserve(columns);
    for (int i = 0; i < columns; ++i)
        row.append(statement->column(i));
    // When full the whole cache is cleared rather than one row evicted; the limit is 2 * 256 + 16
    // = 528 rows.
    if (m_rowCache.size() >= kCachedRows)
        m_rowCache.clear();
    m_rowCache.insert(key, row);
    rememberLastRow(key, row);
    return row;
}

void RecordsetBase::rememberLastRow(qint64 key, const QList<Value>& row) const
{
    m_lastKey = key;
    m_lastRow = row;
    m_hasLastRow = true;
}

bool RecordsetBase::isCached(qint64 key) const
{
    checkCacheStamp();
    return (m_hasLastRow && key == m_lastKey) || m_rowCache.contains(key);
}

void RecordsetBase::readRowsAhead(const QString& batchSql, const QList<Value>& params) const
{
    auto statement = m_connection->prepare(batchSql);
    Statement::Use use(*statement);
    statement->bind(params);
    QList<std::pair<qint64, QList<Value>>> rows;
    const int columns = statement->columnCount();
    while (statement->step()) {
        QList<Value> row;
        row.reserve(columns - 1);
        // Column 0 carries the key, so each cached row starts at column 1 and has the same shape
        // as a readRow row.
        for (int i = 1; i < columns; ++i)
            row.append(statement->column(i));
        rows.append({statement->columnInteger(0), std::move(row)});
    }
    m_rowsRead += rows.size();
    // Checked after the reads, so rows cached before a change seen by this statement are dropped
    // while the fresh ones are still kept.
    checkCacheStamp();
    if (m_rowCache.size() + rows.size() > kCachedRows)
        m_rowCache.clear();
    for (auto& [key, row] : rows)
        m_rowCache.insert(key, std::move(row));
}

int RecordsetBase::ReadStreak::step(qint64 index)
{
    if (index == last)
        return 0; // the same row again: read already
    // Starting from last = -2, a read of row 0 counts as no move; reads of 1 through 16 build a
    // streak of length 16, so row 16 returns +1, as does each further step the same way. Any other
    // jump resets the streak.
    const int move = index == last + 1 ? 1 : index == last - 1 ? -1 : 0;
    if (move != 0 && move == direction) {
        ++length;
    } else {
        direction = move;
        length = move != 0 ? 1 : 0;
    }
    last = index;
    return length >= kStreak ? direction : 0;
}

QList<Value> RecordsetBase::readExistingRow(const QString& rowSql, qint64 key) const
{
    auto row = readRow(rowSql, key);
    // Cause Deleted is what Reread turns into an empty result.
    if (!row)
        throw EngineError(QStringLiteral("The record has been deleted."), EngineError::Cause::Deleted);
    return *row;
}

void RecordsetBase::beginEdit(EditMode mode, const QList<Value>& base)
{
    m_editMode = mode;
    m_pending.clear();
    m_editBase = base;
}

void RecordsetBase::endEdit()
{
    m_editMode = EditMode::None;
    m_pending.clear();
    m_editBase.clear();
}

void RecordsetBase::noCurrentRecord() const
{
    throw EngineError(errors::sentence(QStringLiteral("There is no current record in %1").arg(subject())));
}

void RecordsetBase::notChangeable() const
{
    throw EngineError(QStringLiteral("This query's result cannot be changed."));
}

// ListCursor

void ListCursor::first(qint64 count)
{
    // On an empty list BOF and EOF both hold anyway, because bof and eof treat a count of 0 as
    // both.
    if (count == 0) {
        at = At::Bof;
        pos = 0;
    } else {
        at = At::Row;
        pos = 0;
    }
}

void ListCursor::last(qint64 count)
{
    if (count == 0) {
        at = At::Eof;
        pos = 0;
    } else {
        at = At::Row;
        pos = count - 1;
    }
}

bool ListCursor::next(qint64 count)
{
    if (eof(count))
        return false;
    qint64 target = 0;
    switch (at) {
    case At::Bof:
        target = 0;
        break;
    case At::Row:
        target = pos + 1;
        break;
    case At::Gap:
        // In a gap pos already names the row after the removed one: with row 2 of five removed,
        // next goes to the new row 2, formerly row 3.
        target = pos;
        break;
    case At::Eof:
        return false;
    }
    if (target >= count) {
        at = At::Eof;
        pos = count;
    } else {
        at = At::Row;
        pos = target;
    }
    return true;
}

bool ListCursor::previous(qint64 count)
{
    if (bof(count))
        return false;
    // From EOF the step lands on the last row, and from a gap on the row before it; qMin keeps pos
    // inside a list that has shrunk.
    const qint64 target = at == At::Eof ? count - 1 : pos - 1;
    if (target < 0) {
        at = At::Bof;
        pos = 0;
    } else {
        at = At::Row;
        pos = qMin(target, count - 1);
    }
    return true;
}

void ListCursor::move(qint64 rows, qint64 count)
{
    if (rows == 0)
        return;
    qint64 target;
    switch (at) {
    // BOF counts as place -1 and EOF as place count. In a gap a forward move counts the following
    // row as its first step: gap at 2, move(1) goes to 2, move(-1) to 1.
    case At::Bof:
        target = -1 + rows;
        break;
    case At::Eof:
        target = count + rows;
        break;
    case At::Gap:
        target = rows > 0 ? pos + rows - 1 : pos + rows;
        break;
    case At::Row:
    default:
        target = pos + rows;
        break;
    }
    if (target < 0) {
        at = At::Bof;
        pos = 0;
    } else if (target >= count) {
        at = At::Eof;
        pos = count;
    } else {
        at = At::Row;
        pos = target;
    }
}

void ListCursor::removed(qint64 index, qint64 countAfter)
{
    // Deleting the current row leaves a gap at the same place; rows after the deleted one shift
    // down by one, and EOF follows the new count.
    if (at == At::Row && pos == index) {
        at = At::Gap;
    } else if ((at == At::Row || at == At::Gap) && pos > index) {
        --pos;
    } else if (at == At::Eof) {
        pos = countAfter;
    }
}

} // namespace engine
