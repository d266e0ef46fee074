#include "SingleInstance.h"

#include <QDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

SingleInstance::SingleInstance(const QString& lockPath)
    : m_lock(lockPath)
{
    // Only a dead owner makes the lock stale, never its age: the program may run for days.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::tryStart()
{
    return m_lock.tryLock(0);
}

QString SingleInstance::defaultLockPath()
{
    QString user;
#ifdef Q_OS_UNIX
    user = QString::number(getuid());
#endif
    return QDir::tempPath() + QStringLiteral("/avilog32-%1.lock").arg(user);
}
