/*
 * Helpers shared by the exchange dialogs: a save dialog, a progress box around export work, and
 * the OK and Cancel pair. runExport hands `work` a callback to call with done and total counts;
 * the callback moves the percentage, runs pending events so the box paints and Cancel registers,
 * and returns false once Cancel was pressed, leaving it to `work` to stop and report that in its
 * outcome.
 */
#include "ExportRun.h"

#include "gui/Hourglass.h"
#include "gui/Messages.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>

namespace exchange {

QString chooseExportFile(QWidget* parent, const QString& objectName, const QString& title, const QString& filter,
                         const QString& suffix)
{
    QFileDialog dialog(parent, title, QDir::currentPath(), filter);
    dialog.setObjectName(objectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    // An accepted dialog with no selected file counts as cancelled and gives the empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

ExportOutcome runExport(QWidget* parent, const QString& title,
                        const std::function<ExportOutcome(const ExportProgress&)>& work)
{
    QProgressDialog box(QStringLiteral("Writing the records..."), QStringLiteral("Cancel"), 0, 100, parent);
    box.setObjectName(QStringLiteral("dlgExportProgress"));
    box.setWindowTitle(title);
    box.setWindowModality(Qt::ApplicationModal);
    // With both off, reaching 100 neither closes nor resets the box while work may still run;
    // close() below ends it.
    box.setAutoClose(false);
    box.setAutoReset(false);
    box.setMinimumDuration(400);
    box.setMinimumWidth(320);
    box.setValue(0);
    // The hourglass stays on for the whole run and is turned off before any failure box appears.
    ToggleHourglass();
    const ExportOutcome outcome = work([&box](qint64 done, qint64 total) {
        // For example done 37 of total 200 gives 3700 / 200 = 18; a total of 0 gives 0, and the
        // clamp keeps done beyond total at 100.
        const int percent = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
        if (percent != box.value())
            box.setValue(percent);
        // Lets the box show itself and take the user's Cancel.
        QCoreApplication::processEvents();
        return !box.wasCanceled();
    });
    HourglassOff();
    box.close();
    // Only a failure is shown here; cancelled and finished outcomes go back to the caller to
    // report.
    if (outcome.state == ExportOutcome::State::Failed)
        showError(parent, outcome.error, title);
    return outcome;
}

QDialogButtonBox* okCancelButtons(QWidget* parent, QPushButton** ok, QPushButton** cancel)
{
    auto* buttons = new QDialogButtonBox(parent);
    *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    (*ok)->setObjectName(QStringLiteral("cmdOK"));
    (*ok)->setDefault(true);
    *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    (*cancel)->setObjectName(QStringLiteral("cmdCancel"));
    return buttons;
}

} // namespace exchange
