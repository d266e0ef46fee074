#pragma once

#include "core/engine/FileSupport.h"

#include <QString>

// Plain file operations of the maintenance commands.
namespace maintenance {

// A path as messages show it, and whether two paths name one file: the engine's answers.
using engine::quotedPath;
using engine::sameFile;

// The file the path names, with links followed; the path itself when it names no file.
QString realFilePath(const QString& path);

// Removes what SQLite may have left beside a file that no longer exists: a journal found beside a
// new file of the same name would be taken for that file's unfinished change and applied to it.
void removeOrphanJournals(const QString& path);

// Deletes a scratch file of the program together with its journals. False when the file is still
// there afterwards.
bool removeScratchFile(const QString& path);

// Puts `replacement` in the place of `target` in one step: at every moment `target` names either
// the old file or the whole new one, also when the program is stopped in between. Both must be in
// the same folder. The replacement is flushed to the disk first, the folder afterwards.
// EngineError when it cannot be done; `target` is then as it was.
void replaceFile(const QString& replacement, const QString& target);

} // namespace maintenance
