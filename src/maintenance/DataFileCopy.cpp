/*
 * Makes the new data file in three steps. It compacts the whole source into a scratch file beside
 * the destination, empties the chosen tables in that scratch file, and then compacts the scratch
 * file into the destination. BIRDS and SITLOG are always emptied; VARS and QUERY are emptied only
 * when their choice is off. Progress runs from 0 to 0.8 for the first compact, reaches 0.9 once
 * the tables are emptied, and goes from 0.9 to 1.0 for the last compact.
 */
#include "DataFileCopy.h"

#include "FileOps.h"
#include "WorkProgress.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

namespace maintenance {

namespace {

// The whole source is copied first; the last compact only copies the schema and what is kept.
constexpr double kFirstCompactEnd = 0.8;
constexpr double kEmptyEnd = 0.9;

// The scratch file of this copy: "~temp.mdb" when it is free or can be freed.
QString chooseScratch(const QString& source, const QString& destination)
{
    const QString usual = copyScratchPath(destination);
    // The usual name is never used when it is the source or the destination itself, since removing
    // it would delete one of them.
    const bool taken = sameFile(usual, source) || sameFile(usual, destination);
    // A leftover "~temp.mdb" is reused only if it can be removed first. Otherwise the name takes
    // the first eight characters of a fresh UUID, such as "~temp-1a2b3c4d.mdb".
    if (!taken && (!QFileInfo::exists(usual) || removeScratchFile(usual))) {
        removeOrphanJournals(usual);
        return usual;
    }
    const QString other = QFileInfo(destination).absoluteDir().filePath(
        QStringLiteral("~temp-%1.mdb").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8)));
    removeOrphanJournals(other);
    return other;
}

// Removes the scratch file when the copy ends, however it ends.
class ScratchFile {
public:
    explicit ScratchFile(const QString& path) : m_path(path) {}
    ~ScratchFile() { removeScratchFile(m_path); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

private:
    QString m_path;
};

} // namespace

QString copyScratchPath(const QString& destination)
{
    return QFileInfo(destination).absoluteDir().filePath(QStringLiteral("~temp.mdb"));
}

engine::RecordCounts copyDataFile(const QString& source, const QString& destination, const CopyChoices& choices,
                  const engine::Progress& progress)
{
    // Both tests run before any work is done. The symlink test also refuses a dangling link, which
    // exists() reports as missing because it follows links.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        throw engine::EngineError(QStringLiteral("The file %1 already exists.").arg(quotedPath(destination)));
    if (!QFileInfo(destination).absoluteDir().exists())
        throw engine::EngineError(QStringLiteral("The folder of %1 does not exist.").arg(quotedPath(destination)));

    const QString scratch = chooseScratch(source, destination);
    // The guard is declared right after the name is chosen, so the scratch file is removed on
    // every exit, including an exception from either compact or from emptying the tables.
    ScratchFile removeAtEnd(scratch);
    engine::compactDataFile(source, scratch, stepProgress(progress, 0.0, kFirstCompactEnd));

    QStringList tables{QStringLiteral("BIRDS"), QStringLiteral("SITLOG")};
    if (!choices.keepConfiguration)
        tables << QStringLiteral("VARS");
    if (!choices.keepQueries)
        tables << QStringLiteral("QUERY");
    {
        // The inner scope closes this handle and releases it before the scratch file is compacted
        // again.
        auto db = engine::OpenDatabase(scratch, engine::FileKind::DataFile);
        engine::emptyTables(*db, tables);
        db->Close();
    }
    if (progress)
        progress(kEmptyEnd);

    removeOrphanJournals(destination);
    // The counts returned are those of this last compact, which is to say what the new file holds.
    return engine::compactDataFile(scratch, destination, stepProgress(progress, kEmptyEnd, 1.0));
}

} // namespace maintenance
