/*
 * Makes a data file with the generator the first time it is needed, keeps it in the cache folder
 * under a name built from its sizes, and gives each caller a fresh working copy in the cache's
 * work subfolder beside a copy of the reference file. prepareDataFile finds or makes the file and
 * does the copying; removeWorkingCopy later deletes the copy and its journal, and leaves the
 * cached file and BIRDS.XXX in place.
 */
#include "DataFiles.h"

#include "datagen/DataGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

void copyFile(const QString& from, const QString& to)
{
    // QFile::copy fails when the target exists, so a copy left by an earlier run is removed first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error(QStringLiteral("Cannot copy %1 to %2.").arg(from, to).toStdString());
    // QFile::copy keeps the source's permissions; the copy must be writable.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

DataFile prepareDataFile(const QString& cacheFolder, const QString& reference, qint64 sites, int birds)
{
    if (!QDir().mkpath(cacheFolder))
        throw std::runtime_error("Cannot make the cache folder " + cacheFolder.toStdString() + ".");
    // The name carries both sizes: 1000 sites of 5 birds each is cached as sites-1000-birds-5.mdb,
    // and a change to either size makes a new file instead of reusing one.
    const QString name = QStringLiteral("sites-%1-birds-%2.mdb").arg(sites).arg(birds);
    const QString cached = QDir(cacheFolder).filePath(name);

    if (!QFileInfo::exists(cached)) {
        // Made under another name and renamed when complete: an interrupted run leaves no file that
        // looks finished.
        const QString partial = cached + QStringLiteral(".part");
        // A .part left by an interrupted run is thrown away, and the file is made again from the
        // start.
        QFile::remove(partial);
        datagen::Options options;
        options.sites = sites;
        options.birdsPerSite = birds;
        options.referencePath = reference;
        options.progress = [sites, name](qint64 written) {
            std::fprintf(stderr, "\rmaking %s: %lld of %lld site records", qPrintable(name),
                         static_cast<long long>(written), static_cast<long long>(sites));
        };
        QElapsedTimer timer;
        timer.start();
        datagen::generateDataFile(partial, options);
        std::fprintf(stderr, "\rmade %s in %.1f s%30s\n", qPrintable(name), double(timer.elapsed()) / 1000, "");
        // QFile::rename also refuses an existing target, which cannot be there because this branch
        // runs only when the cached name was missing.
        if (!QFile::rename(partial, cached))
            throw std::runtime_error("Cannot rename " + partial.toStdString() + ".");
    }

    DataFile file;
    file.folder = QDir(cacheFolder).filePath(QStringLiteral("work"));
    if (!QDir().mkpath(file.folder))
        throw std::runtime_error("Cannot make the folder " + file.folder.toStdString() + ".");
    file.path = QDir(file.folder).filePath(name);
    file.sites = sites;
    file.birds = birds;
    copyFile(reference, QDir(file.folder).filePath(QStringLiteral("BIRDS.XXX")));
    copyFile(cached, file.path);
    return file;
}

void removeWorkingCopy(const DataFile& file)
{
    QFile::remove(file.path);
    QFile::remove(file.path + QStringLiteral("-journal"));
}

} // namespace bench
