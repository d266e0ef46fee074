#pragma once

#include "Connection.h"
#include "Recordset.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace engine {


// What every recordset of the engine shares: its file, its fields, the row being added or edited,
// chunks, a small cache of rows read, and the errors of a closed recordset. Private to the engine.
class RecordsetBase : public Recordset {
public:
    RecordsetBase(std::shared_ptr<Connection> connection, const QString& source, const QStringList& fieldNames);
    ~RecordsetBase() override;

    QString source() const override { return m_source; }

    int FieldCount() const override;
    QString FieldName(int index) const override;
    Value Fields(const QString& name) const override;
    Value Fields(int index) const override;
    void SetField(const QString& name, const Value& value) override;
    void AppendChunk(const QString& name, const QString& text) override;
    QString GetChunk(const QString& name, qint64 offset, qint64 bytes) const override;

    void CancelUpdate() override;
    // Recordsets that cannot be changed refuse as their Edit does.
    void EditIfUnchanged(const QList<Value>&) override { Edit(); }
    std::optional<QList<Value>> Reread() override;
    EditMode editMode() const override { return m_editMode; }

    // Index and Seek belong to table-type recordsets.
    void SetIndex(const QString& indexName) override;
    QString Index() const override { return QString(); }
    void Seek(const QString& comparison, const Value& key) override;
    bool NoMatch() const override { return false; }

    void Close() override;
    qint64 rowsRead() const override { return m_rowsRead; }

protected:
    // EngineError when the file or this recordset is closed.
    void checkUsable() const;
    // The index of a field by name in any letter case; EngineError when there is none.
    int fieldIndex(const QString& name) const;
    // "table SITLOG" or "the query", for sentences.
    virtual QString subject() const = 0;
    // The values of the current row; EngineError when no row is current or the record is gone.
    virtual QList<Value> currentRow() const = 0;
    // Whether SetField may change field `index`; EngineError with the reason when not.
    virtual void checkSettable(int index) const;
    // Frees what the recordset holds in the file (Close).
    virtual void release() {}

    // Reads one row by its key with the statement `rowSql` (one "?" for the key), through a small
    // cache that forgets every row when the file changes (through this connection, or as seen by
    // its last statement). Counts the rows read.
    std::optional<QList<Value>> readRow(const QString& rowSql, qint64 key) const;
    // As readRow, but EngineError "The record has been deleted." when the key is gone.
    QList<Value> readExistingRow(const QString& rowSql, qint64 key) const;
    // Forgets every row kept, so that the next read reads the file.
    void forgetRows() const;
    // Whether the row with `key` is in the cache and still as in the file.
    bool isCached(qint64 key) const;
    // Reads many rows with one statement into the cache: `batchSql` gives each row's key in its
    // first column and the row's values after it; `params` bind to it. A walk over a long list
    // uses it to read ahead, instead of one statement (one lock of the file) per row.
    void readRowsAhead(const QString& batchSql, const QList<Value>& params) const;
    // A walk along a numbered list: after kStreak steps of one row in one direction, readAheadFrom
    // tells where the next rows to read ahead start and which way they go.
    struct ReadStreak {
        static constexpr int kStreak = 16;
        static constexpr int kAhead = 256;
        qint64 last = -2;
        int length = 0;
        int direction = 0;
        // Notes a read of row `index`; +1 or -1 when a walk in that direction has just stepped onto
        // it, else 0 (also for the same row again).
        int step(qint64 index);
    };

    void beginEdit(EditMode mode, const QList<Value>& base = {});
    void endEdit();
    [[noreturn]] void noCurrentRecord() const;
    [[noreturn]] void notChangeable() const;

    std::shared_ptr<Connection> m_connection;
    QString m_source;
    QStringList m_fieldNames;
    QHash<QString, int> m_fieldIndex; // by lower-case name, the first field of each name
    EditMode m_editMode = EditMode::None;
    QMap<int, Value> m_pending; // values set since AddNew or Edit, by field index
    QList<Value> m_editBase;    // the row as it was when Edit began
    bool m_closed = false;

private:
    // Forgets the cache when the file changed since its rows were read.
    void checkCacheStamp() const;
    void forgetCache(const Connection::ChangeStamp& stamp) const;
    void rememberLastRow(qint64 key, const QList<Value>& row) const;

    static constexpr int kCachedRows = 2 * ReadStreak::kAhead + 16;
    mutable QHash<qint64, QList<Value>> m_rowCache;
    mutable Connection::ChangeStamp m_cacheStamp;
    mutable quint64 m_checkedEpoch = ~quint64(0);
    // The row read last, so that reading its fields one by one costs no look-up.
    mutable qint64 m_lastKey = 0;
    mutable QList<Value> m_lastRow;
    mutable bool m_hasLastRow = false;
    mutable qint64 m_rowsRead = 0;
};

// Where a cursor over a numbered list of rows stands: before the first row, on a row, after the
// last, or in the gap a deleted row left (no row is current; the next move goes on from there).
struct ListCursor {
    enum class At { Bof, Row, Eof, Gap };
    At at = At::Bof;
    qint64 pos = 0; // the row (Row), or the row that follows the gap (Gap)

    bool bof(qint64 count) const { return at == At::Bof || count == 0; }
    bool eof(qint64 count) const { return at == At::Eof || count == 0; }
    bool onRow(qint64 count) const { return at == At::Row && pos >= 0 && pos < count; }
    void first(qint64 count);
    void last(qint64 count);
    // False when the cursor is already at the end it would move past (the caller's error).
    bool next(qint64 count);
    bool previous(qint64 count);
    // Relative; stepping past either end gives BOF or EOF.
    void move(qint64 rows, qint64 count);
    // The row at `index` was removed from the list.
    void removed(qint64 index, qint64 countAfter);
};

} // namespace engine
