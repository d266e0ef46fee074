#pragma once

#include "Connection.h"
#include "RecordsetBase.h"

namespace engine {

// A recordset over the rows of one table of the file, each known by its RECNO: the table-type
// recordset and the dynaset over one table. Writes rows back with INSERT, UPDATE and DELETE by
// key. Private to the engine.
class KeyedRecordset : public RecordsetBase {
public:
    KeyedRecordset(std::shared_ptr<Connection> connection, const QString& source, const TableInfo& table);

    void AddNew() override;
    void Edit() override;
    void EditIfUnchanged(const QList<Value>& asRead) override;
    void Update() override;
    void Delete() override;
    bool updatable() const override { return true; }
    Position LastModified() const override { return m_lastModified; }

protected:
    QString subject() const override;
    void checkSettable(int index) const override;

    // The key of the current row; EngineError when no row is current.
    virtual qint64 currentKey() const = 0;
    // After a new row was written: `key` is its RECNO.
    virtual void rowAdded(qint64 key) = 0;
    // After the current row was changed.
    virtual void rowChanged(qint64 key) { Q_UNUSED(key); }
    // After the current row was deleted.
    virtual void rowDeleted(qint64 key) = 0;

    // The row with RECNO `key`, EngineError "The record has been deleted." when it is gone.
    QList<Value> rowByKey(qint64 key) const;
    // The row with RECNO `key`, if it exists.
    std::optional<QList<Value>> findRow(qint64 key) const { return readRow(m_rowSql, key); }

    const QString& quotedTable() const { return m_quotedTable; }
    const TableInfo& table() const { return m_table; }
    QString quotedColumn(int index) const;

    Position m_lastModified;

private:
    TableInfo m_table;
    QString m_quotedTable;
    QString m_rowSql;
    qint64 m_editKey = -1;
    // The row as the caller read it, when Update writes only over that row (EditIfUnchanged).
    std::optional<QList<Value>> m_expected;
};

// A name as SQLite text: "name", with quotes inside doubled.
QString quoteName(const QString& name);

} // namespace engine
