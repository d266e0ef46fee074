/*
 * Asks for a CSV path and writes report rows there through a QSaveFile. commitWhole checks the
 * flush before committing. Any failure shows one warning that gives the file's error text.
 */
#include "ReportFile.h"

#include "Messages.h"
#include "core/csv/Csv.h"
#include "core/engine/Sentences.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

namespace reportfile {

QString askCsvPath(QWidget* parent, const QString& caption, const QString& folder)
{
    QFileDialog dialog(parent, caption, folder, QStringLiteral("CSV files (*.csv);;All Files (*)"));
    dialog.setObjectName(QStringLiteral("cdReport"));
    // Qt's own dialog is used, under the object name cdReport, instead of the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Cancelling, or accepting with no file selected, returns an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool writeCsvRows(QWidget* parent, const QString& path, const QList<QStringList>& rows, const QString& title)
{
    QSaveFile out(path);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        csv::Writer writer(&out, true, csv::Formulas::Defuse);
        for (const QStringList& row : rows)
            writer.writeRow(row);
        // If a row failed, no commit is tried, and the temporary file is dropped with out.
        ok = writer.ok() && commitWhole(out);
    }
    // The reason comes from out's error, whichever of open, write, flush or commit set it.
    if (!ok)
        showMessage(parent, QStringLiteral("The report could not be saved: %1").arg(sentences::deviceFailure(out)),
                    title, QMessageBox::Ok, QMessageBox::Warning);
    return ok;
}

bool commitWhole(QSaveFile& file)
{
    // Not committed, the temporary file goes with `file`; its error still names the reason.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return false;
    return file.commit();
}

} // namespace reportfile
