#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace engine {

class Database;

// What kind of file of ours a database file is. Both carry our application id; they differ in
// their tables.
enum class FileKind {
    DataFile,      // SITLOG, BIRDS, VARS and QUERY
    ReferenceFile, // BIRDS (RECNO, ENGLISH, LATIN): the reference list of species
};

// The engine's workspace operations.
//
// OpenDatabase refuses, with a clear EngineError and without writing to it, a missing file, a file
// that is not a database, another program's SQLite file, a file of ours without the tables of its
// kind and a file of a newer schema version than kSchemaVersion. A data file of an older version
// is upgraded, in one transaction, before it is handed out (see kSchemaVersion); one that cannot be
// written (a read-only file) is opened as it is.
std::shared_ptr<Database> OpenDatabase(const QString& path, FileKind kind = FileKind::DataFile);

// Makes a new empty database file marked as ours (application id and schema version), with no
// tables yet; fails if the file exists. The schema is created by the caller (core/Schema).
std::shared_ptr<Database> CreateDatabase(const QString& path, FileKind kind = FileKind::DataFile);

// Writes a compacted copy of source to destination; fails if destination exists. The source must
// not be open.
void CompactDatabase(const QString& source, const QString& destination);

// Checks the file and repairs what can be repaired (indexes, free pages) in place. What cannot be
// repaired is reported as an EngineError; the file is never left worse than it was found. The repair
// is made on a copy that then replaces the file; `beforeReplace`, when given, is called with the
// copy's path just before that, so that a caller can take the copy's write lock and no other program
// writes to the repaired file before the caller is done with it.
void RepairDatabase(const QString& path, const std::function<void(const QString&)>& beforeReplace = {});

// The application id that marks our files (PRAGMA application_id) and the schema version
// (PRAGMA user_version). Versions of a data file:
//   1  the first; the date index If0 is on the stored text "mm/dd/yy".
//   2  If0 is on the date's sortable key (siteDateIndexStatement), so that it lists in time order.
//   3  the sortable key reads dates kept with four year digits ("mm/dd/yyyy") too.
//   4  the eBird tables (ebirdTableStatements) keep what eBird knows of a record beside it.
constexpr int kApplicationId = 0x41763332; // "Av32"
constexpr int kSchemaVersion = 4;

// The statement that makes a data file's date index If0 (stored as SITLOG_If0): the site records
// in the order of the sortable key of their date f0 (dates::sortKeySql), RECNO order among equal
// keys (SQLite ends every index with the row's RECNO). The schema and the upgrade both use it.
QString siteDateIndexStatement();

// The tables that keep, beside the records, what eBird knows of them: EBIRD_SITE, one row per site
// record that came from an eBird checklist (SITE is its RECNO), and EBIRD_BIRD, one row per bird
// record of one (BIRD is its RECNO). Plain SQLite tables of text columns; a row goes with its record
// (ON DELETE CASCADE). "IF NOT EXISTS": the schema and the upgrade both use them.
QStringList ebirdTableStatements();
// The names of those tables, site table first.
extern const char* const kEbirdSiteTable;
extern const char* const kEbirdBirdTable;

} // namespace engine
