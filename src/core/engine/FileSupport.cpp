/*
 * File-level helpers the engine calls around its SQLite work: quoted labels and texts for errors,
 * checks that refuse an action before it starts, and the steps that give a new file its place.
 * Each refuse* function throws an EngineError whose sentence names the file, so a caller runs it
 * first and stops on the throw. moveIntoPlace gives a finished file its final name only while that
 * name is still free, with syncFile flushing the contents before the name and the folder after it.
 * RawFile, copyWholeFile, vacuumInto and WriteLock reach the file through SQLite itself: its file
 * handle, a VACUUM INTO copy or a held write transaction.
 */
#include "FileSupport.h"

#include "Connection.h"
#include "EngineError.h"
#include "Errors.h"
#include "Sentences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

std::filesystem::path fsPath(const QString& path)
{
    // QFile::encodeName gives the bytes Qt itself uses for the name on disk, so std::filesystem
    // and Qt reach the same file.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

#ifdef Q_OS_UNIX
bool inGroup(gid_t group)
{
    // The effective group is matched first, then up to 256 supplementary groups; with more than
    // that, getgroups returns -1, the loop does not run and only the effective group is matched.
    if (group == ::getegid())
        return true;
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] == group)
            return true;
    }
    return false;
}
#endif

} // namespace

QString quotedPath(const QString& path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

bool sameFile(const QString& a, const QString& b)
{
    // An empty path never names a file, not even when both are empty.
    if (a.isEmpty() || b.isEmpty())
        return false;
    std::error_code failure;
    const bool same = std::filesystem::equivalent(fsPath(a), fsPath(b), failure);
    if (!failure)
        return same;
    // One of them does not exist: the same file only if both spell the same place.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

void syncFile(const QString& path)
{
#ifdef Q_OS_UNIX
    // Opened only to flush it. A file or folder that cannot be opened stays unsynced without an
    // error, and on other systems nothing is done.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

void refuseOpenFile(const QString& path, const QString& action)
{
    if (Connection::isOpenInProgram(path))
        throw EngineError(QStringLiteral("The file %1 is open: close it before %2 it.").arg(quotedPath(path), action));
}

bool mayWrite(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // access() asks with the real user and group ids; a missing path, or one that access()
    // refuses, is not writable.
    if (::stat(name.constData(), &status) != 0 || ::access(name.constData(), W_OK) != 0)
        return false;
    // Then the one class of the mode that the effective ids fall in decides: owner, else group,
    // else others. Example: mode 0464 owned by this user gives false even though its group may
    // write; owned by another user in our group, it gives true.
    mode_t bit = S_IWOTH;
    if (status.st_uid == ::geteuid())
        bit = S_IWUSR;
    else if (inGroup(status.st_gid))
        bit = S_IWGRP;
    return (status.st_mode & bit) != 0;
#else
    const QFileInfo info(path);
    return info.exists() && info.isWritable();
#endif
}

void refuseReadOnlyFile(const QString& path, FileKind kind)
{
    // A path that does not exist, or is not a regular file, passes. The empty message leads
    // fromSqlite to its plain read-only sentence: "The data file "..." is read-only: nothing was
    // changed."
    if (QFileInfo(path).isFile() && !mayWrite(path))
        throw EngineError(errors::fromSqlite(SQLITE_READONLY, QString(), errors::fileLabel(path, kind)));
}

void refuseReadOnlyFolder(const QString& path)
{
    // A folder that does not exist passes here; refuseNewFileName tests that case before calling
    // this.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir() && !mayWrite(folder))
        throw EngineError(
            errors::fromSqlite(SQLITE_READONLY, QString(), QStringLiteral("the folder %1").arg(quotedPath(folder))));
}

QString damagedText(const QString& path, FileKind kind)
{
    if (kind == FileKind::ReferenceFile)
        return QStringLiteral("The reference file %1 is damaged.").arg(quotedPath(path));
    return QStringLiteral("The data file %1 is damaged. Pack (File menu) can try to repair it.").arg(quotedPath(path));
}

QString unrepairableText(const QString& path, const QString& detail)
{
    QString text = QStringLiteral("The data file %1 is damaged, and it could not be repaired. It was left as it was; "
                                  "a copy made before the damage is the way back.")
                       .arg(quotedPath(path));
    // The detail, when there is one, goes on its own line after the sentence.
    if (!detail.isEmpty())
        text += QStringLiteral("\nDetail: ") + detail;
    return text;
}

EngineError damaged(const QString& path, FileKind kind)
{
    return EngineError(damagedText(path, kind), EngineError::Cause::Damaged);
}

void refuseNewFileName(const QString& path)
{
    // A link whose target is missing counts as taken too, although exists() reports it absent. The
    // three tests run in this order, so the first refusal met is the one told.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw EngineError(QStringLiteral("The file %1 already exists.").arg(quotedPath(path)));
    if (!QFileInfo(path).absoluteDir().exists())
        throw EngineError(QStringLiteral("The folder of %1 does not exist.").arg(quotedPath(path)));
    refuseReadOnlyFolder(path);
}

void moveIntoPlace(const QString& from, const QString& to)
{
    // The contents are flushed to disk before they get their final name.
    syncFile(from);
    const auto failed = [&](const QString& reason) {
        return EngineError(QStringLiteral("The new file %1 could not be made: %2.").arg(quotedPath(to), reason));
    };
    // A name already taken is refused before anything moves; link() below also refuses one that
    // appears in between, with EEXIST.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        throw EngineError(QStringLiteral("The file %1 already exists.").arg(quotedPath(to)));
#ifdef Q_OS_UNIX
    // A second name first, then the first name goes: link() never replaces a file that appeared
    // meanwhile. A system that cannot link falls back to a rename.
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
    } else if (errno == EEXIST) {
        throw EngineError(QStringLiteral("The file %1 already exists.").arg(quotedPath(to)));
    } else if (errno == EPERM || errno == ENOTSUP || errno == EXDEV || errno == EMLINK) {
        if (::rename(source.constData(), target.constData()) != 0)
            throw failed(sentences::failureReason(QString::fromLocal8Bit(std::strerror(errno))));
    } else {
        throw failed(sentences::failureReason(QString::fromLocal8Bit(std::strerror(errno))));
    }
#else
    std::error_code failure;
    // On other systems std::filesystem::rename moves the file, and its error message becomes the
    // reason.
    std::filesystem::rename(fsPath(from), fsPath(to), failure);
    if (failure)
        throw failed(QString::fromStdString(failure.message()));
#endif
    // The folder is synced last, so the new name itself reaches the disk.
    syncFile(QFileInfo(to).absolutePath());
}

RawFile::RawFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // The file is opened read-only through SQLite and then reached below its pages: the main
    // database's sqlite3_file and its methods give the size and the raw bytes.
    int rc = sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &m_file);
    sqlite3_int64 size = 0;
    if (rc == SQLITE_OK && m_file && m_file->pMethods)
        rc = m_file->pMethods->xFileSize(m_file, &size);
    // Any failure closes the handle before throwing, because a destructor does not run for a
    // constructor that throws.
    if (rc != SQLITE_OK || !m_file || !m_file->pMethods) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw EngineError(QStringLiteral("The file %1 could not be read.").arg(quotedPath(path)));
    }
    m_size = size;
}

RawFile::~RawFile()
{
    sqlite3_close_v2(m_db);
}

QByteArray RawFile::read(qint64 offset, qint64 count) const
{
    // count is cut to the bytes that remain after offset, never below zero. Example: with a size
    // of 2.5 MiB, offset 2 MiB and count 1 MiB, 0.5 MiB is read; an offset at or past the end
    // reads nothing. A failed read returns an empty array, which a caller detects by its size.
    const qint64 available = std::max<qint64>(0, std::min(count, m_size - offset));
    QByteArray bytes(available, '\0');
    if (available > 0 && m_file->pMethods->xRead(m_file, bytes.data(), int(available), offset) != SQLITE_OK)
        bytes.clear();
    return bytes;
}

void copyWholeFile(const QString& from, const QString& to)
{
    const RawFile source(from);
    QFile target(to);
    // NewOnly refuses a target that already exists, so no file is overwritten.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw EngineError(
            QStringLiteral("The file %1 could not be made: %2.").arg(quotedPath(to), sentences::deviceFailure(target)));
    constexpr qint64 kChunk = 1 << 20;
    // Copied in 1 MiB pieces, and an empty source gives an empty file. A short read or a short
    // write removes the partial target before the error is thrown.
    for (qint64 at = 0; at < source.size(); at += kChunk) {
        const QByteArray bytes = source.read(at, kChunk);
        if (bytes.size() != std::min(kChunk, source.size() - at) || target.write(bytes) != bytes.size()) {
            target.close();
            QFile::remove(to);
            throw EngineError(QStringLiteral("The file %1 could not be copied to %2; is the disk full?")
                                  .arg(quotedPath(from), quotedPath(to)));
        }
    }
    target.close();
    syncFile(to);
}

void vacuumInto(Connection& connection, const QString& destination)
{
    try {
        auto vacuum = connection.prepareOnce(QStringLiteral("VACUUM INTO ?"));
        vacuum->bind({Value(destination)});
        vacuum->run();
    } catch (const EngineError& error) {
        QFile::remove(destination); // only a part of a copy: it did not exist before
        // Without an open connection no error code can be read, so the error goes on as it came.
        if (!connection.isOpen())
            throw;
        const int code = sqlite3_extended_errcode(connection.handle());
        const int primary = code & 0xff;
        // Only failures of writing the destination are told against its name; any other failure,
        // such as SQLITE_IOERR_READ on the source, is rethrown as the connection reported it.
        const bool writing = primary == SQLITE_FULL || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY
                             || primary == SQLITE_PERM || code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_FSYNC
                             || code == SQLITE_IOERR_TRUNCATE || code == SQLITE_IOERR_DIR_FSYNC;
        if (!writing)
            throw;
        if (primary == SQLITE_CANTOPEN)
            throw EngineError(QStringLiteral("The file %1 could not be made.").arg(quotedPath(destination)));
        throw errors::errorFromSqlite(code, QString::fromUtf8(sqlite3_errmsg(connection.handle())),
                                      errors::plainFileLabel(destination));
    }
}

WriteLock::WriteLock(const QString& path, FileKind kind)
{
    const QByteArray name = QFile::encodeName(path);
    const QString label = errors::fileLabel(path, kind);
    // BEGIN IMMEDIATE takes the file's write lock at once, waiting up to kBusyTimeout for another
    // writer; while this object lives, no other connection can start writing.
    int rc = sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, kBusyTimeout);
        rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        // When the open gave no handle, the returned code is all there is to report.
        const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw errors::errorFromSqlite(code, message, label);
    }
}

WriteLock::~WriteLock()
{
    if (!m_db)
        return;
    // The rollback releases the write lock with nothing changed; a lock that failed to start left
    // m_db null and returned above.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
}

} // namespace engine
