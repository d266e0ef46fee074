#include "MaintenanceCommands.h"

#include "CopyWizard.h"
#include "ImportWizard.h"
#include "ProgressDialog.h"
#include "core/maintenance/DoneMessages.h"
#include "core/maintenance/Pack.h"
#include "gui/App.h"
#include "gui/Messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace maintenance {

namespace {

const QString kPackTitle = QStringLiteral("Pack Database");

// The prompt: five pieces, each but the last ending in a blank, joined by carriage return and
// line feed.
QString packPrompt()
{
    return QStringList{QStringLiteral("This option will attempt "), QStringLiteral("to repair and pack your "),
                       QStringLiteral("database.  The database "), QStringLiteral("must be closed.  It could "),
                       QStringLiteral("take some time.")}
        .join(QStringLiteral("\r\n"));
}

// The file dialog cd1 of the pack command; empty when the user cancels.
QString choosePackFile(QWidget* parent)
{
    QFileDialog dialog(parent, kPackTitle, QDir::currentPath(), QStringLiteral("Access DB (*.mdb);;All Files (*)"));
    dialog.setObjectName(QStringLiteral("cd1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The folder must exist; a file name that does not is refused by the pack with its sentence.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("mdb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void packDatabase(App& app, QWidget* parent)
{
    Q_UNUSED(app);
    if (ProgressDialog::workRunning())
        return;
    if (showMessage(parent, packPrompt(), kPackTitle, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information,
                    QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    const QString path = choosePackFile(parent);
    if (path.isEmpty())
        return;

    PackResult packed;
    if (ProgressDialog::runWork(
            parent, kPackTitle, QStringLiteral("Packing %1.").arg(QFileInfo(path).fileName()),
            [&](const engine::Progress& progress) { packed = packDataFile(path, progress); },
            QStringLiteral("Pack Error")))
        showMessage(parent, packedText(path, packed), kPackTitle, QMessageBox::Ok, QMessageBox::Information);
}

void showCopyWizard(App& app, QWidget* parent)
{
    Q_UNUSED(app);
    if (ProgressDialog::workRunning())
        return;
    CopyWizard wizard(parent);
    wizard.exec();
}

void showImportWizard(App& app, QWidget* parent)
{
    if (ProgressDialog::workRunning())
        return;
    ImportWizard wizard(app, parent);
    wizard.exec();
}

} // namespace maintenance
