#pragma once

#include "core/engine/FileCheck.h"
#include "core/engine/Progress.h"

#include <QString>

namespace maintenance {

// What a new data file made from another keeps besides the schema.
struct CopyChoices {
    bool keepConfiguration = true; // the settings rows and pick lists (table VARS)
    bool keepQueries = true;       // the saved queries (table QUERY)
};

// "~temp.mdb" in the folder of `destination`: where the copy is emptied before it is compacted
// into the new file.
QString copyScratchPath(const QString& destination);

// Makes a new data file at `destination` from the data file at `source` (not open): the same
// schema, the settings and saved queries as `choices` say, and never a site or bird record. The
// source is compacted into "~temp.mdb" in the destination's folder, the records (and what is not
// kept) are deleted there and that copy is compacted in place; then, flushed to the disk, it takes
// the destination's name in one step. The destination must not exist, and its folder must take new
// files; the new file appears under its name only complete, also when the program is stopped.
//
// A "~temp.mdb" left by an earlier failure is replaced; one that cannot be removed, or that is the
// source or the destination itself, is left alone and another scratch name is used. The scratch
// file is removed when the copy ends, whether it succeeded or not. Returns the records the new
// file holds. Failures are engine::EngineError naming the file or folder at fault; the source is
// never changed.
engine::RecordCounts copyDataFile(const QString& source, const QString& destination, const CopyChoices& choices,
                                  const engine::Progress& progress = {});

} // namespace maintenance
