#include "ZipFunctions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace exchange {

namespace {

struct LoadedModule {
    const ZipFunctions* functions = nullptr;
    QString error;
};

LoadedModule loadModule()
{
    // Beside the program; a test or tool elsewhere in the build tree finds it where the build put it.
    QStringList places;
    if (QCoreApplication::instance())
        places << QCoreApplication::applicationDirPath() + u'/' + zipModuleName();
    places << QStringLiteral(AVILOG32_ZIP_MODULE_BUILT);
    LoadedModule loaded;
    loaded.functions = loadZipModule(places, &loaded.error);
    return loaded;
}

} // namespace

QString zipModuleName()
{
    return QStringLiteral(AVILOG32_ZIP_MODULE_NAME);
}

const ZipFunctions* loadZipModule(const QStringList& places, QString* error)
{
    using Entry = const ZipFunctions* (*)();
    QString why = QStringLiteral("was not found beside the program");
    for (const QString& place : places) {
        if (!QFileInfo::exists(place))
            continue;
        QLibrary module(place);
        const auto entry = reinterpret_cast<Entry>(module.resolve("avilog32ZipFunctions"));
        if (!entry) {
            why = QStringLiteral("could not be loaded (%1)").arg(module.errorString());
            continue;
        }
        const ZipFunctions* functions = entry();
        if (functions->size == sizeof(ZipFunctions))
            return functions;
        why = QStringLiteral("belongs to another build of Avilog32");
    }
    if (error)
        *error = QStringLiteral("Avilog32 cannot read .zip files: its zip module %1 %2. Unpack the archive and import "
                                "its .csv file instead.")
                     .arg(zipModuleName(), why);
    return nullptr;
}

const ZipFunctions* zipFunctions(QString* error)
{
    static const LoadedModule loaded = loadModule();
    if (!loaded.functions && error)
        *error = loaded.error;
    return loaded.functions;
}

} // namespace exchange
