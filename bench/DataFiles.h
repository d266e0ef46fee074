#pragma once

#include <QString>

// The data files the benchmark works on: made once by the data generator and kept in a cache
// folder, so that a second run does not make them again; each run works on a copy, beside its
// own BIRDS.XXX, so the cached file stays as it was made.
namespace bench {

struct DataFile {
    QString folder; // holds the working copy and BIRDS.XXX: the program's folder for the windows
    QString path;   // the working copy
    qint64 sites = 0;
    int birds = 0;
};

// Finds or makes the cached file of `sites` site records with `birds` birds each (bird names from
// the reference file), and copies it and the reference file into a working folder of the cache.
// Throws std::runtime_error on a failure.
DataFile prepareDataFile(const QString& cacheFolder, const QString& reference, qint64 sites, int birds);

// Removes the working copy.
void removeWorkingCopy(const DataFile& file);

} // namespace bench
