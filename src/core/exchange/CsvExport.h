#pragma once

#include "core/csv/Csv.h"

#include <QSaveFile>
#include <QString>

#include <functional>
#include <memory>

namespace engine {
class Database;
class Recordset;
}

namespace exchange {

// How an export ended: done, stopped by the user, or failed with a sentence for the user. Only a
// done export leaves a file; the others leave the destination as it was.
struct ExportOutcome {
    enum class State { Done, Cancelled, Failed };
    State state = State::Done;
    QString error;
    qint64 rows = 0;   // rows of records written (headers aside)
    QStringList files; // the files written, when done
};

// Told how many rows are written out of how many (0 when not known); returns false to stop.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

// A CSV file written to a temporary file in the destination's folder and put in place of the
// destination only by commit(): a failure or a cancel part way leaves no partial file.
class SafeCsvFile {
public:
    SafeCsvFile(const QString& path, bool withBom, csv::Formulas formulas = csv::Formulas::Keep);
    // False, with error(), when the folder cannot be written.
    bool open();
    csv::Writer& writer() { return *m_writer; }
    // Writes out every byte still buffered and checks that all of it reached the disk, without
    // putting the file in place; false, with error(), when any write failed (nothing is left then).
    // A set of files finishes them all before any takes its name.
    bool finish();
    // finish(), then puts the file in place; false, with error(), when that failed (nothing is
    // left then).
    bool commit();
    void cancel();
    QString error() const { return m_error; }

private:
    QString failure(const QString& reason) const;
    QString reason() const;
    QString m_path;
    bool m_withBom;
    csv::Formulas m_formulas;
    bool m_finished = false;
    QSaveFile m_file;
    std::unique_ptr<csv::Writer> m_writer;
    QString m_error;
};

// Writes the whole of `rs` (every record, from the first) as CSV: a header row of its field
// names, UTF-8 with a byte order mark so that spreadsheets read accents. The current record of
// `rs` is the same after.
ExportOutcome exportRecordset(engine::Recordset& rs, const QString& path, const ExportProgress& progress = {});

// Every site record joined with each of its bird records (a site record without birds once, its
// bird fields empty), as CSV for spreadsheets: header of the slot labels in `siteLabels` (9) and
// `birdLabels` (6), site records in the order they were added. Read a row at a time.
ExportOutcome exportJoinedRecords(engine::Database& db, const QStringList& siteLabels, const QStringList& birdLabels,
                                  const QString& path, const ExportProgress& progress = {});

} // namespace exchange
