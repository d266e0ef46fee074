/*
 * Writes the rows of one table back by their key column. AddNew, Edit and EditIfUnchanged each
 * open an edit through beginEdit, and Update turns the pending fields into one INSERT or UPDATE.
 * After a write, Update and Delete call the subclass hooks rowAdded, rowChanged or rowDeleted.
 * Only EditIfUnchanged sets m_expected; with it set, Update writes only if every non-key column
 * still holds the value the caller read.
 */
#include "KeyedRecordset.h"

#include "Errors.h"

#include <sqlite3.h>

namespace engine {

// For example, a"b becomes "a""b", so any table or column name can be placed in SQL text.
QString quoteName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

KeyedRecordset::KeyedRecordset(std::shared_ptr<Connection> connection, const QString& source, const TableInfo& table)
    : RecordsetBase(std::move(connection), source, table.columns)
    , m_table(table)
    , m_quotedTable(quoteName(table.name))
{
    // Built once and shared by rowByKey, findRow and the recheck in Update.
    m_rowSql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_quotedTable, quotedColumn(m_table.keyColumn));
}

QString KeyedRecordset::subject() const
{
    return QStringLiteral("table ") + m_table.name;
}

QString KeyedRecordset::quotedColumn(int index) const
{
    return quoteName(m_table.columns.value(index));
}

void KeyedRecordset::checkSettable(int index) const
{
    // The key column gets its value from SQLite on insert, so setting it here is refused.
    if (index == m_table.keyColumn)
        throw EngineError(
            errors::sentence(QStringLiteral("Field %1 of table %2 is numbered by the engine and cannot be set")
                                 .arg(m_table.columns[index], m_table.name)));
}

QList<Value> KeyedRecordset::rowByKey(qint64 key) const
{
    return readExistingRow(m_rowSql, key);
}

void KeyedRecordset::AddNew()
{
    checkUsable();
    beginEdit(EditMode::Add);
}

void KeyedRecordset::Edit()
{
    checkUsable();
    const qint64 key = currentKey();
    const QList<Value> row = rowByKey(key);
    beginEdit(EditMode::Edit, row);
    m_editKey = key;
    // A plain Edit clears any row kept by an earlier EditIfUnchanged, so its Update writes without
    // comparing.
    m_expected.reset();
}

void KeyedRecordset::EditIfUnchanged(const QList<Value>& asRead)
{
    checkUsable();
    if (asRead.size() != m_table.columns.size())
        throw EngineError(errors::sentence(QStringLiteral("A record of %1 has %2 fields, not %3")
                                               .arg(subject())
                                               .arg(m_table.columns.size())
                                               .arg(asRead.size())));
    const qint64 key = currentKey();
    // The check is skipped for a table with no key column (keyColumn below 0).
    if (m_table.keyColumn >= 0 && asRead.at(m_table.keyColumn).toInteger() != key)
        throw EngineError(errors::sentence(
            QStringLiteral("The record of %1 that was read is not the current record").arg(subject())));
    // The fields not set before Update keep the values the caller read.
    beginEdit(EditMode::Edit, asRead);
    m_editKey = key;
    m_expected = asRead;
}

void KeyedRecordset::Update()
{
    checkUsable();
    if (m_editMode == EditMode::None)
        throw EngineError(errors::sentence(QStringLiteral("Update needs AddNew or Edit first on %1").arg(subject())));

    QStringList columns;
    QList<Value> values;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        columns << quotedColumn(it.key());
        values << it.value();
    }
    sqlite3* db = m_connection->handle();

    if (m_editMode == EditMode::Add) {
        QString sql;
        // With no field set, every column takes its default value.
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_quotedTable);
        } else {
            QStringList places;
            for (int i = 0; i < columns.size(); ++i)
                places << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_quotedTable, columns.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
        }
        auto statement = m_connection->prepare(sql);
        Statement::Use use(*statement);
        statement->bind(values);
        statement->run(); // a failure leaves the edit as it was, so the caller can cancel it
        // Read right after the INSERT on the same connection, so it is the RECNO of the row just
        // added.
        const qint64 key = sqlite3_last_insert_rowid(db);
        endEdit();
        m_lastModified = Position{key, -1};
        rowAdded(key);
        return;
    }

    const qint64 key = m_editKey;
    // A row that must still be as it was read is compared in the UPDATE itself, in the one write
    // transaction of the statement: no other program can change it between the look and the write.
    // Texts compare exactly (not ignoring case, as the columns do), numbers as numbers, Null as Null.
    // With nothing to set, the row's key is set to itself, so that the comparison still runs.
    if (m_expected && columns.isEmpty()) {
        columns << quotedColumn(m_table.keyColumn);
        values << Value(key);
    }
    // A plain Edit with no field set writes nothing, but it still ends the edit and reports the
    // row as changed.
    if (!columns.isEmpty()) {
        QStringList assignments;
        for (const QString& column : columns)
            assignments << column + QStringLiteral(" = ?");
        QString where = quotedColumn(m_table.keyColumn) + QStringLiteral(" = ?");
        values << Value(key);
        if (m_expected) {
            // The bound values follow the placeholders: the set values, then the key, then the
            // expected values. With columns RECNO, A, B and key column 0, setting B gives "SET "B"
            // = ? WHERE "RECNO" = ? AND "A" IS ? COLLATE BINARY AND "B" IS ? COLLATE BINARY".
            for (int i = 0; i < m_table.columns.size(); ++i) {
                if (i == m_table.keyColumn)
                    continue;
                where += QStringLiteral(" AND %1 IS ? COLLATE BINARY").arg(quotedColumn(i));
                values << m_expected->value(i);
            }
        }
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(m_quotedTable, assignments.join(QStringLiteral(", ")), where);
        auto statement = m_connection->prepare(sql);
        Statement::Use use(*statement);
        statement->bind(values);
        statement->run();
        // No row changed: either the key matched nothing, or, with m_expected, the row was there
        // but differed. Reading the row again tells the two apart.
        if (sqlite3_changes64(db) == 0) {
            forgetRows();
            if (!m_expected || !readRow(m_rowSql, key))
                throw EngineError(QStringLiteral("The record has been deleted."), EngineError::Cause::Deleted);
            throw EngineError(QStringLiteral("Another program changed the record after it was read, so it was not "
                                             "written."),
                              EngineError::Cause::Changed);
        }
    }
    m_expected.reset();
    endEdit();
    m_lastModified = Position{key, -1};
    rowChanged(key);
}

void KeyedRecordset::Delete()
{
    checkUsable();
    // Any open edit is ended before the delete, so its pending fields are not written.
    endEdit();
    const qint64 key = currentKey();
    auto statement = m_connection->prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_quotedTable, quotedColumn(m_table.keyColumn)));
    Statement::Use use(*statement);
    statement->bind({Value(key)});
    statement->run();
    // No row removed means the row with this key no longer exists.
    if (sqlite3_changes64(m_connection->handle()) == 0)
        throw EngineError(QStringLiteral("The record has been deleted."), EngineError::Cause::Deleted);
    rowDeleted(key);
}

} // namespace engine
