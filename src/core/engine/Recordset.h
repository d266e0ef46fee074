#pragma once

#include "Value.h"

#include <QList>
#include <QString>

#include <optional>

namespace engine {

// Identifies one record of a recordset; read with Bookmark() and set with SetBookmark() to return
// to it. Opaque to callers.
struct Position {
    qint64 key = -1;  // the record's key (RECNO, or the row id of a snapshot)
    qint64 hint = -1; // where the recordset last saw it, to find it again quickly
    bool isValid() const { return key >= 0; }
    bool operator==(const Position& o) const { return key == o.key; }
};

// A set of records with a cursor, as the program uses them.
//
// Table-type (opened by a table name): rows in the order of the current Index (the primary key
// until Index is set); Seek "=" goes to the first row with the key in index order, NoMatch tells
// whether one was found (when not, no row is current); RecordCount is exact. Always current with
// the table.
//
// Dynaset (opened by a statement): keeps the keys of its rows in statement order and reads a row
// only when the cursor stands on it, so a reload costs one key query and a redraw reads only the
// rows it shows. RecordCount is above 0 exactly when a row matched, and the total after MoveLast.
// A dynaset over one table can be changed (AddNew, Edit, Delete); a new row joins at its end. A
// record deleted meanwhile through another recordset is reported by an EngineError when read,
// never shown stale. Results of other statements (joins, expressions) are read-only.
class Recordset {
public:
    enum class Type { Table, Dynaset };
    enum class EditMode { None, Add, Edit };

    virtual ~Recordset() = default;

    virtual Type type() const = 0;
    virtual QString source() const = 0;

    // Navigation. Moving before the first row gives BOF, past the last EOF; at either no row is
    // current. MoveNext at EOF and MovePrevious at BOF are EngineErrors; MoveFirst/MoveLast on an
    // empty set is not an error: it leaves BOF and EOF both true. A recordset opens on its first
    // row. Any move gives up a pending AddNew or Edit.
    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;
    virtual void Move(qint64 rows) = 0; // relative to the current row; clamps to BOF/EOF
    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    virtual qint64 RecordCount() const = 0;

    virtual Position Bookmark() const = 0;              // EngineError when no row is current
    virtual void SetBookmark(const Position& mark) = 0; // EngineError when the record is gone
    // The 0-based place of the current row in the recordset's order; -1 when no row is current.
    // A table-type recordset does not keep places (its order is its index's): always -1.
    virtual qint64 AbsolutePosition() const = 0;
    // The record last added or changed through this recordset.
    virtual Position LastModified() const = 0;

    // Table-type only (EngineError on a dynaset). Index takes the index names of the data file
    // ("IRECNO", "IVAR", "If0", ...).
    virtual void SetIndex(const QString& indexName) = 0;
    virtual QString Index() const = 0;
    // comparison "=" (">", ">=" find the first row in index order, "<", "<=" the last). Without a
    // match NoMatch() is true, no row is current and Bof() and Eof() are both true.
    virtual void Seek(const QString& comparison, const Value& key) = 0;
    virtual bool NoMatch() const = 0;

    // Fields of the current row (or of the row being added or edited), by name (any letter case)
    // or by 0-based number in table or select-list order.
    virtual int FieldCount() const = 0;
    virtual QString FieldName(int index) const = 0;
    virtual Value Fields(const QString& name) const = 0;
    virtual Value Fields(int index) const = 0;
    // Only between AddNew or Edit and Update. The length of a text is checked by Update.
    virtual void SetField(const QString& name, const Value& value) = 0;
    // Appends text to a memo field of the row being added or edited.
    virtual void AppendChunk(const QString& name, const QString& text) = 0;
    // At most `bytes` bytes (UTF-8) of a memo field from `offset`, cut at a character boundary.
    virtual QString GetChunk(const QString& name, qint64 offset, qint64 bytes) const = 0;

    // Editing. Update writes the row; RECNO of a new row comes from the engine and is never
    // reused. Delete removes the current row (cascading as the file's relations say); afterwards no
    // row is current until the cursor moves.
    virtual void AddNew() = 0;
    virtual void Edit() = 0;
    // Edit for a record that another program may change meanwhile: `asRead` is the whole row (every
    // field in table order) as the caller read it. Update then writes only if the row in the file
    // is still exactly that, compared in the very statement that writes it; otherwise nothing is
    // written, the edit stays pending, and the EngineError's cause is Changed (the row differs) or
    // Deleted (it is gone). A read-only recordset refuses as Edit does.
    virtual void EditIfUnchanged(const QList<Value>& asRead) = 0;
    // The current record as the file holds it now, read past the rows the recordset keeps, which
    // another program may have changed since; None when the record was deleted meanwhile. Later
    // reads of the recordset see it as read here. EngineError when no record is current.
    virtual std::optional<QList<Value>> Reread() = 0;
    virtual void Update() = 0;
    virtual void CancelUpdate() = 0;
    virtual void Delete() = 0;
    virtual EditMode editMode() const = 0;
    virtual bool updatable() const = 0;

    virtual void Close() = 0;

    // How many rows the recordset has read from the file so far. Moving reads none; the values of
    // a row are read when they are first asked for.
    virtual qint64 rowsRead() const { return 0; }
};

} // namespace engine
