#include "Pack.h"

#include "FileOps.h"
#include "WorkProgress.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileCheck.h"
#include "core/engine/FileSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace maintenance {

namespace {

// How the bar is shared between the steps: the full check of the packed copy is the longest.
constexpr double kCompactEnd = 0.2;
constexpr double kCheckEnd = 0.99;

// Compacts the file at `path` into `packed` and checks the copy in full: the sentences of what
// the check found, empty when the copy is sound, and so holds the records of the file.
QStringList compactAndCheck(const QString& path, const QString& packed, const engine::Progress& progress)
{
    removeOrphanJournals(packed);
    engine::compactDataFile(path, packed, stepProgress(progress, 0.0, kCompactEnd));
    try {
        return engine::checkCompactedCopy(packed, stepProgress(progress, kCompactEnd, kCheckEnd));
    } catch (...) {
        removeScratchFile(packed);
        throw;
    }
}

// The file must open as a data file of ours; a file too damaged to be opened at all cannot be
// repaired by pack, and is not sent back to pack for its repair.
void refuseUnopenable(const QString& path, const QString& chosenPath)
{
    try {
        engine::OpenDatabase(path, engine::FileKind::DataFile)->Close();
    } catch (const engine::EngineError& error) {
        if (error.cause() == engine::EngineError::Cause::Damaged)
            throw engine::EngineError(engine::unrepairableText(chosenPath, QString()));
        throw;
    }
}

} // namespace

QString packedCopyPath(const QString& path)
{
    // A file that is itself called PACKED.MDB is packed under another name.
    const bool named = QFileInfo(path).fileName().compare(QLatin1String("PACKED.MDB"), Qt::CaseInsensitive) == 0;
    return QFileInfo(path).absoluteDir().filePath(named ? QStringLiteral("~PACKED.MDB") : QStringLiteral("PACKED.MDB"));
}

PackResult packDataFile(const QString& chosenPath, const engine::Progress& progress)
{
    // A link is followed: the file it names is packed in its own folder, and the link stays.
    const QString path = realFilePath(chosenPath);
    const QString packed = packedCopyPath(path);
    if (QFileInfo::exists(packed) || QFileInfo(packed).isSymLink())
        throw engine::EngineError(
            QStringLiteral("The file %1 already exists, perhaps from an earlier pack that failed. "
                           "Move or delete it, then pack again; %2 was left as it was.")
                .arg(quotedPath(packed), quotedPath(chosenPath)));

    // Refusals that change nothing, before any file is made: the file open here, not ours, damaged
    // beyond what pack repairs, or one the user may not write (or in a folder that takes no file).
    engine::refuseOpenFile(path, QStringLiteral("packing"));
    engine::refuseReadOnlyFile(path);
    refuseUnopenable(path, chosenPath);
    engine::refuseReadOnlyFolder(packed);

    // No other program may commit a change from now until the packed copy has taken the file's
    // place: such a change would not be in the copy and would be lost. A program writing now makes
    // pack refuse; one that tries later is refused ("busy") until pack ends.
    std::optional<engine::WriteLock> lock;
    lock.emplace(path);
    std::optional<engine::WriteLock> repairedLock;

    PackResult result;
    result.bytesBefore = QFileInfo(path).size();

    // The compacted copy is checked in full: it holds the file's indexes as they were, so a sound
    // copy also speaks for the file. When the check finds damage, the copy goes, the file is
    // repaired in place and compacted again.
    bool stopped = false; // by the progress callback (the user's Cancel): no repair then
    const engine::Progress watched = [&](double fraction) {
        try {
            if (progress)
                progress(fraction);
        } catch (...) {
            stopped = true;
            throw;
        }
    };
    QStringList problems;
    try {
        problems = compactAndCheck(path, packed, watched);
    } catch (const engine::EngineError&) {
        if (stopped)
            throw;
        // A file too damaged to be copied at all is repaired like one whose copy fails its check.
        const engine::FileCheck original = engine::checkDataFile(path, engine::CheckDepth::Full);
        if (original.sound())
            throw;
        problems = original.problems;
    }
    if (!problems.isEmpty()) {
        removeScratchFile(packed);
        // The repaired file is a new file under the old name. Its lock is taken before it takes that
        // name, so no other program writes to it between the repair and the compact.
        engine::RepairDatabase(path, [&](const QString& repaired) { repairedLock.emplace(repaired); });
        result.repaired = true;
        problems = compactAndCheck(path, packed, watched);
        if (!problems.isEmpty()) {
            removeScratchFile(packed);
            throw engine::EngineError(engine::unrepairableText(chosenPath, problems.constFirst()));
        }
    }

    QFile::setPermissions(packed, QFile::permissions(path));
    result.bytesAfter = QFileInfo(packed).size();
    try {
        replaceFile(packed, path);
    } catch (...) {
        // The file is as it was; a copy left behind would only block the next pack.
        removeScratchFile(packed);
        throw;
    }
    repairedLock.reset();
    lock.reset();
    if (progress)
        progress(1.0);
    return result;
}

} // namespace maintenance
