#pragma once

#include "Engine.h"
#include "EngineError.h"

#include <QString>

// The sentences of engine errors. Private to the engine.
namespace engine::errors {

// "the data file "/home/x/birds.mdb"" or "the reference file "..."", for use inside a sentence.
QString fileLabel(const QString& path, FileKind kind);
// "the file "/home/x/birds.mdb"", for files whose kind is not known yet.
QString plainFileLabel(const QString& path);

// The sentence with its first letter in capitals and one full stop at its end.
QString sentence(const QString& text);

// A statement with `expected` places for values was given `given` values.
QString valueCountMismatch(int expected, qsizetype given);

// One sentence for a failure SQLite reported: `code` is its extended result code, `message` its
// own text, `file` the label of the file it happened in (see fileLabel).
QString fromSqlite(int code, const QString& message, const QString& file);
// The engine error for that failure, with its cause.
EngineError errorFromSqlite(int code, const QString& message, const QString& file);

} // namespace engine::errors
