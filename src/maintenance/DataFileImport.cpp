/*
 * Both import functions first run refuseSameFile, then open the destination and the source and
 * pass them to engine::importRecords, which copies from the source into the destination. The first
 * uses local handles and closes them explicitly once importRecords returns. The second puts the
 * handles in the App's DataDb and RefDb and relies on a ClosesFiles guard, so App::closeFiles runs
 * on return or when an exception leaves the function.
 */
#include "DataFileImport.h"

#include "FileOps.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileSupport.h"
#include "core/gui/App.h"

#include <QFileInfo>

#include <memory>

namespace maintenance {

namespace {

// Refusals before either file is opened: the same file twice, a destination the user may not write.
void refuseSameFile(const QString& destination, const QString& source)
{
    if (sameFile(destination, source))
        throw engine::EngineError(sameFileText(destination));
    // The folder check applies only when the destination already exists as a regular file.
    engine::refuseReadOnlyFile(destination);
    // The change goes through a journal beside the file.
    if (QFileInfo(destination).isFile())
        engine::refuseReadOnlyFolder(destination);
}

// Closes the program's two files when the import ends.
class ClosesFiles {
public:
    explicit ClosesFiles(App& app) : m_app(app) {}
    ~ClosesFiles() { m_app.closeFiles(); }
    ClosesFiles(const ClosesFiles&) = delete;
    ClosesFiles& operator=(const ClosesFiles&) = delete;

private:
    App& m_app;
};

} // namespace

QString sameFileText(const QString& destination)
{
    return QStringLiteral("The source database is the destination database %1. Select another file to import from.")
        .arg(quotedPath(destination));
}

engine::ImportCounts importDataFile(const QString& destination, const QString& source, const engine::Progress& progress)
{
    refuseSameFile(destination, source);
    auto to = engine::OpenDatabase(destination, engine::FileKind::DataFile);
    auto from = engine::OpenDatabase(source, engine::FileKind::DataFile);
    const engine::ImportCounts added = engine::importRecords(*to, *from, progress);
    from->Close();
    to->Close();
    return added;
}

engine::ImportCounts importDataFile(App& app, const QString& destination, const QString& source,
                                    const engine::Progress& progress)
{
    refuseSameFile(destination, source);
    // The guard is made before anything is opened, so if opening the source throws, the
    // destination is still closed.
    ClosesFiles closeAtEnd(app);
    // Files the program already has open are closed before the destination and source take the
    // places of DataDb and RefDb.
    app.closeFiles();
    app.DataDb = engine::OpenDatabase(destination, engine::FileKind::DataFile);
    app.RefDb = engine::OpenDatabase(source, engine::FileKind::DataFile);
    return engine::importRecords(*app.DataDb, *app.RefDb, progress);
}

} // namespace maintenance
