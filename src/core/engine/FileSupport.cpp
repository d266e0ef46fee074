#include "FileSupport.h"

#include "Connection.h"
#include "EngineError.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace engine {

QString quotedPath(const QString& path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

void syncFile(const QString& path)
{
#ifdef Q_OS_UNIX
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        ::fsync(file.handle());
#else
    Q_UNUSED(path);
#endif
}

void refuseOpenFile(const QString& path, const QString& action)
{
    if (Connection::isOpenInProgram(path))
        throw EngineError(QStringLiteral("The file %1 is open: close it before %2 it.").arg(quotedPath(path), action));
}

} // namespace engine
