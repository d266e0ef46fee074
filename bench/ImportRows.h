#pragma once

#include "Rows.h"

#include <QList>
#include <QString>

namespace bench {

// The row that times importing eBird's personal download: a MyEBirdData.csv of one row per bird of
// the data file's size (sites x birds rows, one checklist per site) read, matched against the
// reference list and written into an empty data file, as the Import Records wizard does (its
// analysis and its import, two passes over the file). The shell imports the same CSV into a table
// with .import and fills SITLOG and BIRDS from it with INSERT ... SELECT.
class ImportRows {
public:
    ImportRows(const DataFile& file, const QString& reference);
    ~ImportRows();

    QList<InProcessRow> rows();
    // The peak memory of the import in a process of its own (the probe avilog32-bench-import),
    // against the probe that only starts. Call prepare() before measuring it.
    MemoryRow memoryRow(const QString& probe) const;
    // The peak memory of exporting every record of the data file in a process of its own (the same
    // probe): as the joined CSV for spreadsheets, and in eBird's Record Format. Neither reads the
    // whole result: each stays near the probe that only opens the file, whatever the file's size.
    QList<MemoryRow> exportMemoryRows(const QString& probe) const;
    // Writes the download and the empty data file (once).
    void prepare();

    // Writes the download of `sites` checklists with `birds` rows each, names from `reference`.
    static void writeDownload(const QString& path, const QString& reference, qint64 sites, int birds);
    // Exports every record of `dataFile` to `path`: the joined CSV for spreadsheets, or eBird's
    // Record Format (location, state, time in site slots 1 to 3). Returns the rows written.
    static qint64 exportJoined(const QString& dataFile, const QString& path);
    static qint64 exportEbird(const QString& dataFile, const QString& path);
    // Only opens the data file (what the export rows are held against).
    static void openOnly(const QString& dataFile);
    // Makes a new data file with its default settings at `path` (removed first when it exists).
    static void writeEmptyDataFile(const QString& path);
    // Imports `csv` into the data file at `dataFile` as the wizard does, with the location, state,
    // time and checklist ID in site slots 1 to 4; returns the bird records added.
    static qint64 importDownload(const QString& dataFile, const QString& csv, const QString& reference);

private:
    QString work(const QString& name) const;

    DataFile m_file;
    QString m_reference;
    QString m_folder;
    bool m_prepared = false;
};

} // namespace bench
