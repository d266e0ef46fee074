/*
 * Loads the table of libzip functions from the program's zip module once per run, and keeps the
 * reason for a failed load for every later caller.
 */
#include "ZipFunctions.h"

#include "core/data/ProgramModule.h"

namespace exchange {

QString zipModuleName()
{
    return QStringLiteral(AVILOG32_ZIP_MODULE_NAME);
}

const ZipFunctions* loadZipModule(const QStringList& places, QString* error)
{
    QString why;
    const auto* functions = programmodule::loadTable<ZipFunctions>(places, "avilog32ZipFunctions", &why);
    // `error` may be null, and then only the null result tells of the failure.
    if (!functions && error)
        *error = QStringLiteral("Avilog32 cannot read .zip files: its zip module %1 %2. Unpack the archive and import "
                                "its .csv file instead.")
                     .arg(zipModuleName(), why);
    return functions;
}

const ZipFunctions* zipFunctions(QString* error)
{
    static QString failure;
    // The function-local statics are set up once, on the first call. A failed load is never
    // retried, and each later call gets the same stored failure text.
    static const ZipFunctions* const functions = loadZipModule(
        programmodule::places(zipModuleName(), QStringLiteral(AVILOG32_ZIP_MODULE_BUILT)), &failure);
    if (!functions && error)
        *error = failure;
    return functions;
}

} // namespace exchange
