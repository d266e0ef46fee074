#pragma once

#include <QString>

namespace engine {
class Database;
}

namespace schema {

// Creates the four tables of a data file (SITLOG, BIRDS, VARS, QUERY) with their fields in order,
// their indexes and the cascading relation relDeleteBirds, and the eBird tables
// (engine::ebirdTableStatements), in one transaction.
//
// Index names are those of the data file (IRECNO, If0 .. If7, ILINK, IVAR, INAME); as SQLite keeps
// index names per file, each is stored prefixed by its table: "SITLOG_If0". The date's index If0 is
// on the date's sortable key (engine::siteDateIndexStatement), the others on their field.
void createDataFileSchema(engine::Database& db);

// Creates the table BIRDS of a reference file: RECNO, ENGLISH, LATIN, and the taxonomy's CODE,
// CATEGORY, TAXON_ORDER, REPORT_AS, ORDER and FAMILY. A file with only the first three opens as well.
void createReferenceSchema(engine::Database& db);

// Makes a new data file at `path` with the full schema and no rows; fails if the file exists.
void createDataFile(const QString& path);

} // namespace schema
