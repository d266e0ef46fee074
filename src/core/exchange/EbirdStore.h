#pragma once

#include "RecordFormat.h"

#include <QHash>
#include <QList>
#include <QString>

namespace engine {
class Database;
}

// What eBird knows of a record, kept beside it in the data file's eBird tables (EBIRD_SITE for a
// site record, EBIRD_BIRD for a bird record; engine::ebirdTableStatements): the checklist's identity
// and effort, each bird's details, breeding code and media. The import fills them, the export reads
// them; the records' fields stay the birder's.
namespace exchange::ebirdstore {

// A column of the eBird tables and the role whose value it keeps (None for the media numbers).
struct StoredColumn {
    QString name;
    ebird::Level level;
    Role role;
};

// The columns, site table first, in their order (the key column aside).
const QList<StoredColumn>& storedColumns();

// The column that keeps a value of `role` at `level`; empty when none does.
QString columnOf(ebird::Level level, Role role);
// The column of the media numbers (ML Catalog Numbers).
QString mediaColumn();

// Values by column name; an empty value is none.
using Values = QHash<QString, QString>;

// Whether the data file has the tables (a read-only file of an older version has not).
bool hasTables(engine::Database& data);

// Keeps the values of the site record `recno`, or of the bird record `recno`; nothing when every
// value is empty.
void writeSite(engine::Database& data, qint64 recno, const Values& values);
void writeBird(engine::Database& data, qint64 recno, const Values& values);

// The values kept for every site record that has any, by RECNO.
QHash<qint64, Values> readSites(engine::Database& data);
// ... and for the bird records of the site records (LINK), by the bird's RECNO.
QHash<qint64, Values> readBirds(engine::Database& data);

// The value a record goes out with: its field's, when the birder changed it, else the one kept. A
// field is taken as unchanged when it is empty, or holds the kept value, or the start of it (cut to
// fit), or begins with it (the import added to it).
QString preferred(const QString& field, const QString& kept);

} // namespace exchange::ebirdstore
