#include "DataFileCopy.h"

#include "FileOps.h"
#include "WorkProgress.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileCheck.h"
#include "core/engine/FileSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

namespace maintenance {

namespace {

// The whole source is copied first; emptying and compacting the copy is quick.
constexpr double kFirstCompactEnd = 0.8;
constexpr double kEmptyEnd = 0.99;

// The scratch file of this copy: "~temp.mdb" when it is free or can be freed.
QString chooseScratch(const QString& source, const QString& destination)
{
    const QString usual = copyScratchPath(destination);
    const bool taken = sameFile(usual, source) || sameFile(usual, destination);
    if (!taken && (!QFileInfo::exists(usual) || removeScratchFile(usual))) {
        removeOrphanJournals(usual);
        return usual;
    }
    const QString other =
        QFileInfo(destination)
            .absoluteDir()
            .filePath(QStringLiteral("~temp-%1.mdb").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8)));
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
    engine::refuseNewFileName(destination);

    const QString scratch = chooseScratch(source, destination);
    ScratchFile removeAtEnd(scratch);
    engine::compactDataFile(source, scratch, stepProgress(progress, 0.0, kFirstCompactEnd));

    QStringList tables{QStringLiteral("BIRDS"), QStringLiteral("SITLOG")};
    if (!choices.keepConfiguration)
        tables << QStringLiteral("VARS");
    if (!choices.keepQueries)
        tables << QStringLiteral("QUERY");
    const engine::RecordCounts counts = engine::emptyAndCompact(scratch, tables);
    if (progress)
        progress(kEmptyEnd);

    // The new file takes its name only complete: a copy stopped before leaves at most the scratch
    // file, which the next copy removes.
    removeOrphanJournals(destination);
    engine::moveIntoPlace(scratch, destination);
    if (progress)
        progress(1.0);
    return counts;
}

} // namespace maintenance
