/*
 * Packs a data file in place. It checks the file fully, repairs it if unsound, compacts it into a
 * PACKED.MDB copy in the same folder, then checks that copy and compares its record counts. Only
 * after that does the copy replace the file. Each step reports to its own slice of the bar through
 * stepProgress. Failures throw engine::EngineError with a sentence for the user, and a failure
 * while the copy is checked removes the copy first.
 */
#include "Pack.h"

#include "FileOps.h"
#include "WorkProgress.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace maintenance {

namespace {

// How the bar is shared between the steps: the full check of the file is the longest.
constexpr double kCheckEnd = 0.45;
// The bar is split as check 0 to 0.45, compact 0.45 to 0.9, and check of the copy 0.9 to 0.99; the
// final 1.0 is set at the end.
constexpr double kCompactEnd = 0.9;
constexpr double kCopyCheckEnd = 0.99;

} // namespace

// For example, /data/birds.mdb gives /data/PACKED.MDB.
QString packedCopyPath(const QString& path)
{
    return QFileInfo(path).absoluteDir().filePath(QStringLiteral("PACKED.MDB"));
}

void packDataFile(const QString& chosenPath, const engine::Progress& progress)
{
    // A link is followed: the file it names is packed in its own folder, and the link stays.
    const QString path = realFilePath(chosenPath);
    const QString packed = packedCopyPath(path);
    // An existing file or a dangling link of that name stops the pack before anything changes,
    // because exists follows links and isSymLink catches the broken ones.
    if (QFileInfo::exists(packed) || QFileInfo(packed).isSymLink())
        throw engine::EngineError(QStringLiteral("The file %1 already exists, perhaps from an earlier pack that failed. "
                                                 "Move or delete it, then pack again; %2 was left as it was.")
                                      .arg(quotedPath(packed), quotedPath(chosenPath)));

    engine::FileCheck original = engine::checkDataFile(path, engine::CheckDepth::Full,
                                                       stepProgress(progress, 0.0, kCheckEnd));
    // An unsound file is repaired, then checked again only quickly, and the counts of that quick
    // check are what the copy is compared with.
    if (!original.sound()) {
        engine::RepairDatabase(path);
        original = engine::checkDataFile(path, engine::CheckDepth::Quick);
        if (!original.sound())
            throw engine::EngineError(QStringLiteral("The file %1 could not be repaired: %2")
                                          .arg(quotedPath(chosenPath), original.problems.constFirst()));
    }

    removeOrphanJournals(packed);
    engine::compactDataFile(path, packed, stepProgress(progress, kCheckEnd, kCompactEnd));
    try {
        const engine::FileCheck copy = engine::checkDataFile(packed, engine::CheckDepth::Quick,
                                                             stepProgress(progress, kCompactEnd, kCopyCheckEnd));
        if (!copy.sound())
            throw engine::EngineError(QStringLiteral("The packed copy of %1 failed its check (%2), so it was removed; "
                                                     "the file was left as it was.")
                                          .arg(quotedPath(chosenPath), copy.problems.constFirst()));
        // The copy must hold the same counts as the file as last checked.
        if (!(copy.counts == original.counts))
            throw engine::EngineError(QStringLiteral("The packed copy of %1 does not hold the same records as the file, "
                                                     "so it was removed; the file was left as it was.")
                                          .arg(quotedPath(chosenPath)));
    } catch (...) {
        // The copy is removed and the same exception is rethrown, so the caller shows the original
        // sentence.
        removeScratchFile(packed);
        throw;
    }

    // The copy takes the file's permissions before it replaces the file.
    QFile::setPermissions(packed, QFile::permissions(path));
    replaceFile(packed, path);
    // The progress callback may be empty, so it is tested before the final call.
    if (progress)
        progress(1.0);
}

} // namespace maintenance
