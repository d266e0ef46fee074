#pragma once

#include <QString>
#include <QStringList>

// The data files opened last, newest first, for the site window's File menu. The list belongs to
// the user, not to a data file, so it is the one thing the program keeps outside the data file: a
// small settings file of its own (by default avilog32/recent-files.ini in the user's
// configuration folder). A store that cannot be read or written gives an empty list and keeps
// nothing; the program works as before.
class RecentFiles {
public:
    static constexpr int kCount = 4;

    // The store in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    static QString defaultStorePath();

    explicit RecentFiles(const QString& storePath = defaultStorePath());

    // Up to kCount absolute paths, newest first.
    QStringList paths() const;
    // Puts `path` first, dropping it further down and the oldest beyond kCount.
    void add(const QString& path);
    // Takes `path` off the list.
    void remove(const QString& path);

    const QString& storePath() const { return m_storePath; }

private:
    void write(const QStringList& paths);

    QString m_storePath;
};
