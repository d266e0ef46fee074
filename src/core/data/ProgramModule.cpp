/*
 * Finds a module's shared library and takes its function table. places lists the program's folder
 * first, only while an application object exists, then the build path. load tries each existing
 * file in turn and returns the first table whose leading size matches, otherwise null with a
 * reason.
 */
#include "ProgramModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace programmodule {

QStringList places(const QString& name, const QString& built)
{
    QStringList found;
    if (QCoreApplication::instance())
        found << QCoreApplication::applicationDirPath() + u'/' + name;
    found << built;
    return found;
}

const void* load(const QStringList& places, const char* entry, std::size_t size, QString* why)
{
    using Entry = const void* (*)();
    // This default reason stands when no place exists; each later failure overwrites it, so why
    // reports the last place that failed.
    QString failure = QStringLiteral("was not found beside the program");
    for (const QString& place : places) {
        if (!QFileInfo::exists(place))
            continue;
        // The module stays loaded for as long as the program runs: QLibrary unloads only when asked.
        QLibrary module(place);
        const auto table = reinterpret_cast<Entry>(module.resolve(entry));
        if (!table) {
            failure = QStringLiteral("could not be loaded (%1)").arg(module.errorString());
            continue;
        }
        const void* functions = table();
        // The table's first member is its own size: a 48-byte table checked against an expected 40
        // is refused, and the next place is tried.
        if (*static_cast<const std::size_t*>(functions) == size)
            return functions;
        failure = QStringLiteral("belongs to another build of Avilog32");
    }
    if (why)
        *why = failure;
    return nullptr;
}

} // namespace programmodule
