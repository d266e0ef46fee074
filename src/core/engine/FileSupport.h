#pragma once

#include "Engine.h"
#include "EngineError.h"

#include <QString>

struct sqlite3;
struct sqlite3_file;

// What the work on whole files (open, compact, repair, check, pack, copy and import) shares: one
// home for the program's answers about paths, access and moving files into place.
namespace engine {

// A path as sentences show it: "C:\...\BIRDS.MDB" in the system's separators, in double quotes.
QString quotedPath(const QString& path);

// True when the two paths name one file, also by different spellings, links or folders. A path
// that names no file is the same file as another only when both spell the same place.
bool sameFile(const QString& a, const QString& b);

// Flushes a file or a folder to the disk, so that a file about to take a name, or the name it
// took, is really there after a power cut.
void syncFile(const QString& path);

// EngineError when the program has the file at `path` open: "close it before <action> it".
void refuseOpenFile(const QString& path, const QString& action);

// The program's own answer to "may the user write this file (or into this folder)?": the
// permission bits that apply to the user allow it and the system agrees. A file without a write
// bit for the user is read-only also for an administrator, who could write it anyway.
bool mayWrite(const QString& path);

// EngineError with the sentence a refused change of the file gives ("... is read-only: nothing
// was changed.") when the user may not write it.
void refuseReadOnlyFile(const QString& path, FileKind kind = FileKind::DataFile);
// EngineError naming the folder when no new file may be made in the folder of `path`.
void refuseReadOnlyFolder(const QString& path);

// The sentence for a file that holds a database of ours but is damaged (cut short, or pages that
// cannot be read): it says that Pack can try to repair it.
QString damagedText(const QString& path, FileKind kind = FileKind::DataFile);
// The sentence of a damaged data file that could not be repaired, SQLite's detail (if any) on a
// second line.
QString unrepairableText(const QString& path, const QString& detail);
// That sentence as an EngineError with the cause Damaged.
EngineError damaged(const QString& path, FileKind kind = FileKind::DataFile);

// EngineError unless a new file may be made at `path`: the name is free (also of a dangling link)
// and the folder exists and takes new files. Each sentence names what is at fault.
void refuseNewFileName(const QString& path);

// Gives the complete file `from` the name `to` in the same folder, in one step and never over a
// file that exists: `to` names nothing or the whole file. EngineError naming `to` when it cannot;
// `from` then keeps its name. The folder is flushed afterwards.
void moveIntoPlace(const QString& from, const QString& to);

class Connection;

// A file read through SQLite's own handle of it, without any lock. A program that opened and closed
// a database file itself would drop every lock SQLite holds on that file in the program (the
// system's file locks belong to the process and end with any of its handles of the file), letting
// another program write while pack holds the file; SQLite keeps such a handle open until its locks
// end. Inside the engine only. EngineError when the file cannot be opened for reading.
class RawFile {
public:
    explicit RawFile(const QString& path);
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    qint64 size() const { return m_size; }
    // Up to `count` bytes from `offset`; fewer at the end of the file.
    QByteArray read(qint64 offset, qint64 count) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_file* m_file = nullptr;
    qint64 m_size = 0;
};

// Copies the file at `from` to the new file `to` (through RawFile), flushed to the disk.
// EngineError naming what failed.
void copyWholeFile(const QString& from, const QString& to);

// Writes a compacted copy of the connection's file to `destination`, which must not exist (VACUUM
// INTO). On failure no part of the copy remains; a failure of writing (a full disk, a folder that
// takes no new file) names the destination, one of reading names the file. Inside the engine only.
void vacuumInto(Connection& connection, const QString& destination);

// Holds the write lock of a database file while it lives, so that no other program (nor another
// connection of this one) can commit a change to it: their writes get "busy" and are refused, never
// lost. Readers go on reading. A file replaced by a new one meanwhile keeps the lock on the old
// file, and SQLite refuses a change of a program that still has the old one open. EngineError
// ("... is in use by another program ...") when another program is writing to the file.
class WriteLock {
public:
    WriteLock(const QString& path, FileKind kind = FileKind::DataFile);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    sqlite3* m_db = nullptr;
};

} // namespace engine
