/*
 * Keeps the last opened paths, newest first, in an INI file under the group RecentFiles with keys
 * file0, file1 and so on. add and remove read the stored list through paths, change it in memory
 * and pass the whole list to write, which rewrites the group. An empty store path makes paths
 * return an empty list and makes write do nothing.
 */
#include "RecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kGroup = QStringLiteral("RecentFiles");

QString keyOf(int n)
{
    return QStringLiteral("file%1").arg(n);
}

QString absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString RecentFiles::defaultStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/avilog32/recent-files.ini");
}

RecentFiles::RecentFiles(const QString& storePath) : m_storePath(storePath) {}

QStringList RecentFiles::paths() const
{
    QStringList paths;
    if (m_storePath.isEmpty())
        return paths;
    QSettings store(m_storePath, QSettings::IniFormat);
    store.beginGroup(kGroup);
    for (int n = 0; n < kCount; ++n) {
        const QString path = store.value(keyOf(n)).toString();
        // Empty and repeated values are skipped, so a store whose file0 and file1 match gives one
        // entry.
        if (!path.isEmpty() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

void RecentFiles::add(const QString& path)
{
    QStringList paths = this->paths();
    // Cleaned and absolute, so two spellings of one path are one entry. For example, adding C to
    // [A,B,C,D] gives [C,A,B,D].
    const QString added = absolute(path);
    paths.removeAll(added);
    paths.prepend(added);
    write(paths.mid(0, kCount));
}

void RecentFiles::remove(const QString& path)
{
    QStringList paths = this->paths();
    paths.removeAll(absolute(path));
    // The given form is removed as well as the absolute one.
    paths.removeAll(path);
    write(paths);
}

void RecentFiles::write(const QStringList& paths)
{
    if (m_storePath.isEmpty())
        return;
    QSettings store(m_storePath, QSettings::IniFormat);
    // The group is cleared first, so a key past the new list's end goes too, such as file3 after a
    // remove.
    store.remove(kGroup);
    store.beginGroup(kGroup);
    for (int n = 0; n < paths.size() && n < kCount; ++n)
        store.setValue(keyOf(n), paths.at(n));
    store.endGroup();
    store.sync();
}
