#pragma once

#include "core/engine/Progress.h"

#include <QString>

namespace maintenance {

// What a pack did: the file's size before and after, and whether it had to be repaired.
struct PackResult {
    qint64 bytesBefore = 0;
    qint64 bytesAfter = 0;
    bool repaired = false;
};

// "PACKED.MDB" in the folder of the data file at `path`: the name of the packed copy until it
// takes the place of the file.
QString packedCopyPath(const QString& path);

// Repairs and compacts a data file that is not open, in place: the file keeps its name and folder,
// and only its contents are compacted.
//
// The file is compacted into "PACKED.MDB" in its folder and the copy is checked in full: it must be
// sound and hold the same records. When it is not (or the file cannot be compacted and a full
// check finds it damaged), the copy is removed, the engine repairs the file in place, and it is
// compacted and checked again. Only then does it take the file's name, in one step. Until that step the file is as it
// was; any failure removes the copy. An existing "PACKED.MDB" is refused before anything is read,
// and the file then stays unchanged to the byte, as it does for a file the user may not write, a
// folder that takes no new file, and a file another program is writing. From the start to the end
// of the pack no other program can commit a change to the file (its write gets "busy"), so no
// change is lost. A file itself called "PACKED.MDB" is packed under the name "~PACKED.MDB".
// Failures are engine::EngineError.
PackResult packDataFile(const QString& path, const engine::Progress& progress = {});

} // namespace maintenance
