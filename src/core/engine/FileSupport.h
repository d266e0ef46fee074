#pragma once

#include <QString>

// What the engine's work on whole files (open, compact, repair, check) shares. Private to the engine.
namespace engine {

// A path as sentences show it: "C:\...\BIRDS.MDB" in the system's separators, in double quotes.
QString quotedPath(const QString& path);

// Flushes a file written by SQLite without its journal (VACUUM INTO) to the disk, so that a copy
// that is about to replace a file is really there.
void syncFile(const QString& path);

// EngineError when the program has the file at `path` open: "close it before <action> it".
void refuseOpenFile(const QString& path, const QString& action);

} // namespace engine
