#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QSaveFile;
class QWidget;

// The final reports of the import and of Update Species Names, saved as CSV files for a spreadsheet.
namespace reportfile {

// Asks where to save a report (a Save dialog, cdReport, opened in `folder`); empty when cancelled.
QString askCsvPath(QWidget* parent, const QString& caption, const QString& folder);

// Writes `rows` as CSV, UTF-8 with a byte order mark, through a temporary file that takes the name
// only when every byte is written. On a failure the user is told why in a box titled `title`, the
// file is left as it was, and the answer is false.
bool writeCsvRows(QWidget* parent, const QString& path, const QList<QStringList>& rows, const QString& title);

// Puts a file written through `file` in place once every byte of it reached the disk. The last
// buffered bytes are written only when the file is flushed, and QSaveFile::commit() flushes without
// looking at the result: the flush is done and checked first. On false, nothing is put in place
// and the temporary file goes when `file` does.
bool commitWhole(QSaveFile& file);

} // namespace reportfile
