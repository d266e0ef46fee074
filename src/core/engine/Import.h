#pragma once

#include "Progress.h"

#include <QtGlobal>

namespace engine {

class Database;

struct ImportCounts {
    qint64 sites = 0; // site records added
    qint64 birds = 0; // bird records added
};

// Adds every site record of `source` (fields F0 to F8, in RECNO order) with its bird records
// (fields F0 to F5) to `destination`. Each added record gets a new RECNO from the destination, and
// each added bird record the new RECNO of its site record as LINK, so keys that the two files
// share never mix their records. A bird record of the source whose LINK names no site record
// belongs to no outing and is not added.
//
// All of it happens in one transaction of the destination: on any failure (also one thrown by
// `progress`) nothing of the import stays in it. The two databases must be different files.
ImportCounts importRecords(Database& destination, Database& source, const Progress& progress = {});

} // namespace engine
