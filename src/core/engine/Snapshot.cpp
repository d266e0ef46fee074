/*
 * Snapshot fixes a statement's rows once, when it is opened, and then serves them by position. The
 * constructor chooses where they are kept: readIntoMemory fills m_rows when no transaction is open
 * and the rows fit. Otherwise writeTable copies the result into a numbered temporary table and
 * prepares a per-row SELECT by rowid. The navigation methods only move m_cursor within m_count.
 * currentRow reads from whichever store was chosen, and release frees it.
 */
#include "Snapshot.h"

#include "Connection.h"
#include "Errors.h"
#include "SqlText.h"
#include "Statement.h"

namespace engine {

Snapshot::Snapshot(std::shared_ptr<Connection> connection, const QString& source,
                   const std::shared_ptr<Statement>& statement, const QStringList& fieldNames,
                   const QList<Value>& params)
    : RecordsetBase(std::move(connection), source, fieldNames)
{
    // Inside a transaction the rows go to the table, so that a rollback takes them as it takes
    // the changes they were read from.
    m_inMemory = m_connection->transactionDepth() == 0 && readIntoMemory(*statement, params);
    if (m_inMemory) {
        m_count = m_rows.size();
    } else {
        // The table is made from the statement without its final ";".
        const QString& sql = statement->sql();
        QList<sqltext::Token> parts = sqltext::tokens(sql);
        // Trailing ";" tokens are dropped because the text is embedded after "AS" in CREATE TABLE,
        // where a semicolon would end the statement. Working on tokens rather than raw characters,
        // sql.left(end of the last remaining token) also leaves out whatever followed that token.
        while (!parts.isEmpty() && parts.last().isOperator(";"))
            parts.removeLast();
        // When nothing but semicolons, or nothing at all, was found, the text is used unchanged.
        writeTable(parts.isEmpty() ? sql : sql.left(parts.last().end()), params);
    }
    m_cursor.first(m_count);
}

bool Snapshot::readIntoMemory(Statement& statement, const QList<Value>& params)
{
    Statement::Use use(statement);
    statement.bind(params);
    const int columns = int(m_fieldNames.size());
    // An estimate of the memory taken. Each cell counts sizeof(Value), and a text cell counts two
    // more bytes per QString code unit. Example: a row of three cells, one holding a 10-character
    // text, counts 3 × sizeof(Value) + 20.
    qint64 bytes = 0;
    while (statement.step()) {
        QList<Value> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            row.append(statement.column(i));
            const Value& value = row.constLast();
            bytes += qint64(sizeof(Value)) + (value.isText() ? value.toText().size() * 2 : 0);
        }
        m_rows.append(std::move(row));
        // The check runs after each whole row, so the row just read can carry the total past the
        // limit. The rows are then dropped, and the constructor runs the statement a second time,
        // into a table.
        if (bytes > kMemoryBytes) {
            m_rows = {};
            return false;
        }
    }
    return true;
}

void Snapshot::writeTable(const QString& sql, const QList<Value>& params)
{
    // The number comes from the connection, so each snapshot names its own table, e.g.
    // "temp.snap_3".
    m_table = QStringLiteral("temp.snap_%1").arg(m_connection->nextSnapshotNumber());
    {
        // m_table.mid(5) drops the "temp." prefix, since CREATE TEMP TABLE already puts the table
        // in the temporary schema. The caller's parameters are bound to the CREATE because its
        // embedded SELECT carries the same placeholders.
        auto create = m_connection->prepareOnce(QStringLiteral("CREATE TEMP TABLE %1 AS %2").arg(m_table.mid(5), sql));
        Statement::Use use(*create);
        create->bind(params);
        create->run();
    }
    // The rows are numbered 1, 2, ... in statement order.
    auto count = m_connection->prepareOnce(QStringLiteral("SELECT max(rowid) FROM ") + m_table);
    count->step();
    // Read once: the table is not written again, so m_count stays the row count for the snapshot's
    // life.
    m_count = count->columnInteger(0);
    // The cursor's 0-based position N is read back as rowid N + 1.
    m_rowSql = QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(m_table);
}

Snapshot::~Snapshot()
{
    Close();
}

void Snapshot::release()
{
    m_rows = {};
    // A table taken away by a rollback is no longer there, hence IF EXISTS.
    if (!m_inMemory)
        m_connection->exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_table);
}

void Snapshot::MoveFirst()
{
    checkUsable();
    m_cursor.first(m_count);
}

void Snapshot::MoveLast()
{
    checkUsable();
    m_cursor.last(m_count);
}

void Snapshot::MoveNext()
{
    checkUsable();
    if (!m_cursor.next(m_count))
        throw EngineError(QStringLiteral("There is no next record: the end of the query's records is reached."));
}

void Snapshot::MovePrevious()
{
    checkUsable();
    if (!m_cursor.previous(m_count))
        throw EngineError(
            QStringLiteral("There is no previous record: the beginning of the query's records is reached."));
}

void Snapshot::Move(qint64 rows)
{
    checkUsable();
    m_cursor.move(rows, m_count);
}

bool Snapshot::Eof() const
{
    checkUsable();
    return m_cursor.eof(m_count);
}

bool Snapshot::Bof() const
{
    checkUsable();
    return m_cursor.bof(m_count);
}

qint64 Snapshot::RecordCount() const
{
    checkUsable();
    return m_count;
}

QList<Value> Snapshot::currentRow() const
{
    if (!m_cursor.onRow(m_count))
        noCurrentRecord();
    if (m_inMemory)
        return m_rows.at(m_cursor.pos);
    try {
        // Position pos is rowid pos + 1, as the rows were numbered from 1 when the table was
        // filled.
        return readExistingRow(m_rowSql, m_cursor.pos + 1);
    } catch (const EngineError&) {
        // Made inside a transaction that was then rolled back, the records went with it.
        auto exists = m_connection->prepare(QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE name = ?"));
        Statement::Use use(*exists);
        exists->bind({Value(m_table.mid(5))});
        // Only a missing table is reported as undone by a rollback. Any other failure is rethrown
        // unchanged.
        if (!exists->step())
            throw EngineError(
                QStringLiteral("The records of this query were undone by a rollback; open the query again."));
        throw;
    }
}

qint64 Snapshot::AbsolutePosition() const
{
    checkUsable();
    return m_cursor.onRow(m_count) ? m_cursor.pos : -1;
}

Position Snapshot::Bookmark() const
{
    checkUsable();
    if (!m_cursor.onRow(m_count))
        noCurrentRecord();
    // The key is the rowid, pos + 1, in both stores. SetBookmark accepts exactly the range 1 to
    // m_count that this produces.
    return Position{m_cursor.pos + 1, m_cursor.pos};
}

void Snapshot::SetBookmark(const Position& mark)
{
    checkUsable();
    // Key 0, or a key past m_count such as one from a larger result, is refused before the cursor
    // moves.
    if (mark.key < 1 || mark.key > m_count)
        throw EngineError(QStringLiteral("The bookmark does not belong to this query's records."));
    m_cursor.at = ListCursor::At::Row;
    m_cursor.pos = mark.key - 1;
}

} // namespace engine
