#pragma once

#include "core/exchange/CsvExport.h"

#include <QString>

#include <functional>

class QDialogButtonBox;
class QPushButton;
class QWidget;

namespace exchange {

// The Save dialog of an export (not the platform's, so that it looks alike everywhere): the path
// chosen, or an empty text when the user cancels. A name without extension gets `suffix`.
QString chooseExportFile(QWidget* parent, const QString& objectName, const QString& title, const QString& filter,
                         const QString& suffix);

// Runs an export under a progress box with a Cancel button (shown once the export has taken a
// moment), with the hourglass. A failure is shown in a box titled `title`; the outcome is returned.
ExportOutcome runExport(QWidget* parent, const QString& title,
                        const std::function<ExportOutcome(const ExportProgress&)>& work);

// The OK (cmdOK, the default button) and Cancel (cmdCancel) buttons of an exchange dialog, in a
// button box of `parent`.
QDialogButtonBox* okCancelButtons(QWidget* parent, QPushButton** ok, QPushButton** cancel);

} // namespace exchange
