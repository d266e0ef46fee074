#pragma once

#include <QLockFile>
#include <QString>

// Recognises a second running copy of the program: the first copy holds a lock file in the
// temporary folder for as long as it runs. A lock left behind by a copy that crashed is taken
// over, as its process no longer exists.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = defaultLockPath());

    // True when no other copy runs; this copy then holds the lock until it ends.
    bool tryStart();

    static QString defaultLockPath();

private:
    QLockFile m_lock;
};
