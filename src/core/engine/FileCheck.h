#pragma once

#include "Progress.h"

#include <QString>
#include <QStringList>

namespace engine {

class Database;

// How many records each table of a data file holds.
struct RecordCounts {
    qint64 sites = 0;    // SITLOG
    qint64 birds = 0;    // BIRDS
    qint64 settings = 0; // VARS
    qint64 queries = 0;  // QUERY
    bool operator==(const RecordCounts& other) const = default;
};

enum class CheckDepth {
    Quick, // the structure of every table and index (PRAGMA quick_check): linear in the file's size
    Full,  // also that every index holds exactly the rows of its table (PRAGMA integrity_check)
};

struct FileCheck {
    QStringList problems; // what the check found; empty for a sound file
    RecordCounts counts;
    bool sound() const { return problems.isEmpty(); }
};

// Checks a data file of the program that is not open, and counts its records. The file is first
// opened as OpenDatabase opens it (same refusals for a missing or foreign file), which also lets
// the engine undo a change that a program stopped in its middle left behind; nothing else is
// written. EngineError when the file cannot be checked at all.
FileCheck checkDataFile(const QString& path, CheckDepth depth, const Progress& progress = {});

// Writes a compacted copy of a data file that is not open to `destination`, as CompactDatabase
// does (same refusals; a destination that exists is never touched), telling how far it got. A
// change left unfinished in the source by a stopped program is undone first, so such a file can be
// compacted. On any failure, also one thrown by `progress`, no part of the copy remains. The source
// is read once, by the copy itself.
void compactDataFile(const QString& source, const QString& destination, const Progress& progress = {});

// The full check (PRAGMA integrity_check) of a copy compactDataFile has just made, in one pass over
// the copy and nothing else: the sentences of what it found, empty when the copy is sound. The copy
// takes the entries of the source's indexes as they are, beside the rows of its tables, so the
// check also finds an index of the source that no longer matches its table: a sound copy holds
// every record of the source, and its indexes speak for the source's. EngineError when the copy
// cannot be opened.
QStringList checkCompactedCopy(const QString& copy, const Progress& progress = {});

// Empties whole tables of a data file that is not open (as emptyTables does) and compacts it in
// place, in steps that SQLite's journal undoes if the program is stopped. Returns the records left.
RecordCounts emptyAndCompact(const QString& path, const QStringList& tables);

// Empties whole tables of an open data file in one transaction. When BIRDS and SITLOG are emptied
// together, no bird record can be left without its site record, so the relation is not checked row
// by row and the tables are cut at once instead (much faster on a large file); the eBird tables
// (ebirdTableStatements) are emptied with them. Must be called
// outside a transaction.
void emptyTables(Database& db, const QStringList& tables);

} // namespace engine
