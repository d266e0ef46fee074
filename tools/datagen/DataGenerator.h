#pragma once

#include <QString>

#include <functional>

// Writes data files full of plausible site and bird records, for benchmarks and for trying the
// program on a large log. The same seed and the same reference list give the same file.
namespace datagen {

struct Options {
    qint64 sites = 100000; // site records
    int birdsPerSite = 10; // bird records per site record
    QString referencePath; // a reference file (BIRDS.XXX) to take the species from; empty: a short built-in list
    quint64 seed = 1;
    qint64 sitesPerTransaction = 10000;
    // Called after each committed transaction with the number of site records written so far.
    std::function<void(qint64 sitesWritten)> progress;
};

struct Result {
    qint64 sites = 0;
    qint64 birds = 0;
    qint64 species = 0; // size of the list the bird names came from
};

// Makes a new data file at `path` (the full schema, no settings rows: the program writes its
// defaults when it opens the file) and fills it. Site records get RECNO 1 to sites, in order.
// Fails with engine::EngineError or std::runtime_error if the file exists or cannot be written; a
// file this call created is removed again when it fails.
Result generateDataFile(const QString& path, const Options& options);

} // namespace datagen
