#pragma once

#include "FieldRoles.h"

#include <QList>
#include <QString>

namespace engine {
class Database;
class Recordset;
}

namespace exchange {

struct ImportFile;

// Naming a log's unused site fields for the columns of an eBird file that no field holds, so that a
// new log takes a download without crowding its notes.
struct FieldName {
    int slot = -1;
    Role role = Role::None;
    QString label; // "Location", "State/Province"
};

// The free site slots (1 to 7 with the label a new data file gives them, no role, and no value in any
// record), paired in order with the roles the file has a column for and no slot holds: Location,
// County, State/Province, Time, Duration, Distance, Observers; as many as there are free slots.
// Empty when the log's fields were named by the birder, or the file brings nothing for them.
QList<FieldName> fieldsToName(const ImportFile& file, engine::Database& data, engine::Recordset& store);

// The roles once the fields are named.
FieldRoles withNamedFields(FieldRoles roles, const QList<FieldName>& names);

// Whether the log holds no site record yet.
bool logIsEmpty(engine::Database& data);

} // namespace exchange
