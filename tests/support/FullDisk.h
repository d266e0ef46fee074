#pragma once

#include <sqlite3.h>

#include <QtGlobal>

#include <cstring>
#include <limits>

namespace testsupport {

// While it lives, every SQLite file this process opens sits on a disk with `freeBytes` left: a write
// that would make a file (the data file, its journal) longer than that allows fails as a full disk
// fails (SQLITE_FULL), and the writes within a file's length go on. Unlike DiskLimit (the file-size
// limit, which SQLite sees as an I/O error), this is the error a full disk gives. A file opened
// meanwhile goes on through it afterwards, with no limit.
class FullDisk {
public:
    explicit FullDisk(qint64 freeBytes)
    {
        State& s = state();
        s.freeBytes = freeBytes;
        if (!s.real) {
            sqlite3_initialize();
            s.real = sqlite3_vfs_find(nullptr);
            s.vfs = *s.real;
            s.vfs.zName = "avilog-full-disk";
            s.vfs.szOsFile = int(sizeof(File)) + s.real->szOsFile;
            s.vfs.xOpen = &open;
        }
        sqlite3_vfs_register(&s.vfs, 1);
    }
    ~FullDisk()
    {
        sqlite3_vfs_register(state().real, 1);
        state().freeBytes = std::numeric_limits<qint64>::max();
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // The disk has `bytes` left from now on.
    static void setFreeBytes(qint64 bytes) { state().freeBytes = bytes; }
    // Writes refused so far.
    static int refusals() { return state().refusals; }

private:
    struct State {
        sqlite3_vfs* real = nullptr;
        sqlite3_vfs vfs{};
        qint64 freeBytes = 0;
        int refusals = 0;
    };
    static State& state()
    {
        static State s;
        return s;
    }

    // The file as SQLite sees it, followed in the same block by the real file.
    struct File {
        sqlite3_file base;
        bool onDisk; // a data file or its journal, not a temporary file (which SQLite keeps elsewhere)
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real(); }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* shim = reinterpret_cast<File*>(file);
        std::memset(shim, 0, sizeof(File));
        const int rc = state().real->xOpen(state().real, name, shim->real(), flags, outFlags);
        shim->onDisk = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0;
        if (shim->real()->pMethods)
            shim->base.pMethods = &methods();
        return rc;
    }

    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        sqlite3_file* real = realOf(f);
        if (!reinterpret_cast<File*>(f)->onDisk)
            return real->pMethods->xWrite(real, data, amount, offset);
        sqlite3_int64 size = 0;
        real->pMethods->xFileSize(real, &size);
        const qint64 grows = qMax<qint64>(0, offset + amount - size);
        if (grows > state().freeBytes) {
            // As a disk does: what fits is written, then the write fails.
            ++state().refusals;
            const qint64 fits = qMax<qint64>(0, size + state().freeBytes - offset);
            if (fits > 0)
                real->pMethods->xWrite(real, data, int(fits), offset);
            state().freeBytes = qMin(state().freeBytes, qMax<qint64>(0, offset - size));
            return SQLITE_FULL;
        }
        state().freeBytes -= grows;
        return real->pMethods->xWrite(real, data, amount, offset);
    }

    static const sqlite3_io_methods& methods()
    {
        static const sqlite3_io_methods m = {
            3,
            [](sqlite3_file* f) {
                sqlite3_file* real = realOf(f);
                return real->pMethods->xClose(real);
            },
            [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
                return realOf(f)->pMethods->xRead(realOf(f), data, amount, offset);
            },
            &write,
            [](sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); },
            [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); },
            [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); },
            [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); },
            [](sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); },
            [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
            [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
            [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
                return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
            },
            [](sqlite3_file* f, int offset, int n, int flags) {
                return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
            },
            [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); },
            [](sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); },
            [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
                return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
            },
            [](sqlite3_file* f, sqlite3_int64 offset, void* p) {
                return realOf(f)->pMethods->xUnfetch(realOf(f), offset, p);
            },
        };
        return m;
    }
};

} // namespace testsupport
