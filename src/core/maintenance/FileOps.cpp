/*
 * Helpers that handle a data file together with the files SQLite keeps beside it, named as the
 * file plus -journal, -wal or -shm. They resolve a path through links, clear stale journals,
 * delete scratch files, and swap a finished file into place by a flushed rename.
 */
#include "FileOps.h"

#include "core/engine/EngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>


namespace maintenance {

namespace {

std::filesystem::path fsPath(const QString& path)
{
    // QFile::encodeName gives the path in the platform's file-name encoding, so std::filesystem
    // sees the same bytes Qt would open.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

} // namespace

QString realFilePath(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty when nothing exists at the path, so the path comes back
    // unchanged.
    return canonical.isEmpty() ? path : canonical;
}

void removeOrphanJournals(const QString& path)
{
    // Journals are kept while the file itself exists, since they may belong to it.
    if (QFileInfo::exists(path))
        return;
    for (const char* suffix : kJournalSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

bool removeScratchFile(const QString& path)
{
    // The results of the removals are ignored; only whether the file is still there decides, so a
    // file already gone counts as removed.
    QFile::remove(path);
    for (const char* suffix : kJournalSuffixes)
        QFile::remove(path + QLatin1String(suffix));
    return !QFileInfo::exists(path);
}

void replaceFile(const QString& replacement, const QString& target)
{
    // A journal beside the target would be taken for an unfinished change of the new file.
    for (const char* suffix : kJournalSuffixes) {
        if (QFileInfo::exists(target + QLatin1String(suffix)))
            throw engine::EngineError(QStringLiteral("The file %1 is being changed by another program: close it, then "
                                                     "try again. The file was left as it was.")
                                          .arg(quotedPath(target)));
    }
    engine::syncFile(replacement);
    std::error_code failure;
    std::filesystem::rename(fsPath(replacement), fsPath(target), failure);
    if (failure)
        throw engine::EngineError(
            QStringLiteral("The file %1 could not take the place of %2: %3. The file was left "
                           "as it was.")
                .arg(quotedPath(replacement), quotedPath(target), QString::fromStdString(failure.message())));
    engine::syncFile(QFileInfo(target).absolutePath());
}

} // namespace maintenance
