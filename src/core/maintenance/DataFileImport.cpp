/*
 * Refuses an unusable pair of data files before either is opened, then opens destination and
 * source as data files, passes both to engine::importRecords and closes the source before the
 * destination. sameFileText supplies the sentence for the same-file refusal.
 */
#include "DataFileImport.h"

#include "FileOps.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileSupport.h"

#include <QFileInfo>

#include <memory>

namespace maintenance {

void refuseImport(const QString& destination, const QString& source)
{
    if (sameFile(destination, source))
        throw engine::EngineError(sameFileText(destination));
    engine::refuseReadOnlyFile(destination);
    // The change goes through a journal beside the file.
    if (QFileInfo(destination).isFile())
        engine::refuseReadOnlyFolder(destination);
}

QString sameFileText(const QString& destination)
{
    return QStringLiteral("The source database is the destination database %1. Select another file to import from.")
        .arg(quotedPath(destination));
}

engine::ImportCounts importDataFile(const QString& destination, const QString& source, const engine::Progress& progress)
{
    refuseImport(destination, source);
    auto to = engine::OpenDatabase(destination, engine::FileKind::DataFile);
    auto from = engine::OpenDatabase(source, engine::FileKind::DataFile);
    const engine::ImportCounts added = engine::importRecords(*to, *from, progress);
    from->Close();
    to->Close();
    return added;
}

} // namespace maintenance
