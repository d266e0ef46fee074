#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The final reports of the import and of Update Species Names, saved as CSV files for a spreadsheet.
namespace reportfile {

// Asks where to save a report (a Save dialog, cdReport, opened in `folder`); empty when cancelled.
QString askCsvPath(QWidget* parent, const QString& caption, const QString& folder);

// Writes `rows` as CSV, UTF-8 with a byte order mark, through a temporary file that takes the name
// only when every byte is written. On a failure the user is told why in a box titled `title`, the
// file is left as it was, and the answer is false.
bool writeCsvRows(QWidget* parent, const QString& path, const QList<QStringList>& rows, const QString& title);

} // namespace reportfile
