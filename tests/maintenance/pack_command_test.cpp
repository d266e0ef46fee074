/*
 * Tests the maintenance commands. packDatabase asks first, lets the user choose a file, packs it
 * in place and reports the space reclaimed. showCopyWizard and showImportWizard open their wizards
 * modally. The mtest helpers answer message boxes and file dialogs ahead of time, and ModalSpy
 * records which modal windows appeared. The fixture's file has many deleted rows, so a pack has
 * space to give back; the App and the current folder point at the file's folder.
 */
#include "MaintenanceTestKit.h"
#include "gui/App.h"
#include "maintenance/CopyWizard.h"
#include "maintenance/ImportWizard.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/ProgressDialog.h"

#include <QFile>
#include <QLocale>
#include <QMainWindow>

#include <gtest/gtest.h>

using maintenance::CopyWizard;
using maintenance::ImportWizard;

using testsupport::TempDataFile;

namespace {

// Picks out the Pack Error message boxes for a ModalSpy and ignores every other widget.
bool isPackError(QWidget* w)
{
    return qobject_cast<QMessageBox*>(w) && w->windowTitle() == QLatin1String("Pack Error");
}

// A data file with deleted rows, the current folder set to its folder, and a window to own the
// boxes.
class PackCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fills 200 sites of 3 birds, then deletes all but the first 20 sites with foreign keys
        // on. Their birds go as well and leave free pages behind.
        mtest::fill(files, files.path(), 200, 3);
        files.exec(QStringLiteral("PRAGMA foreign_keys = ON; DELETE FROM SITLOG WHERE RECNO > 20"));
        window.show();
    }
    TempDataFile files{QStringLiteral("birds.mdb")};
    const QString folder = QFileInfo(files.path()).absolutePath();
    mtest::CurrentFolder current{folder};
    App app{folder};
    QMainWindow window;
};

} // namespace

TEST_F(PackCommandTest, PromptSaysWhatPackDoesAndCancelStops)
{
    const QByteArray bytes = TempDataFile::bytes(files.path());
    auto prompt = mtest::answerMessageBox(QMessageBox::Cancel);
    // Records every file dialog shown. An empty list means Cancel on the prompt stopped the
    // command before a file was asked for.
    mtest::ModalSpy dialogs([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; });

    maintenance::packDatabase(app, &window);

    EXPECT_EQ(prompt->title, QStringLiteral("Pack Database"));
    EXPECT_EQ(prompt->text,
              QStringLiteral("This option will attempt \r\nto repair and pack your \r\ndatabase.  The database "
                             "\r\nmust be closed.  It could \r\ntake some time."));
    EXPECT_EQ(prompt->icon, QMessageBox::Information);
    EXPECT_EQ(prompt->buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(prompt->defaultButton, QMessageBox::Cancel);
    EXPECT_TRUE(dialogs.seen.isEmpty());
    EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
}

TEST_F(PackCommandTest, CancelledFileDialogChangesNothing)
{
    const QByteArray bytes = TempDataFile::bytes(files.path());
    mtest::answerMessageBox(QMessageBox::Ok);
    // An empty choice ends the dialog without a file, and the data file must keep its bytes.
    auto dialog = mtest::answerFileDialog(QString());

    maintenance::packDatabase(app, &window);

    EXPECT_TRUE(dialog->shown);
    EXPECT_EQ(dialog->objectName, QStringLiteral("cd1"));
    EXPECT_EQ(dialog->title, QStringLiteral("Pack Database"));
    EXPECT_EQ(dialog->filters, (QStringList{QStringLiteral("Access DB (*.mdb)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(dialog->defaultSuffix, QStringLiteral("mdb"));
    EXPECT_EQ(dialog->directory, QDir(folder).absolutePath());
    EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
}

TEST_F(PackCommandTest, ChosenFileIsPackedInPlaceAndTheSpaceReclaimedIsShown)
{
    const QStringList before = mtest::records(files, files.path());
    const qint64 size = QFileInfo(files.path()).size();
    auto boxes = testsupport::answerMessageBoxes({QMessageBox::Ok, QMessageBox::Ok}); // the prompt, then the result
    mtest::answerFileDialog(files.path());

    maintenance::packDatabase(app, &window);

    const qint64 packed = QFileInfo(files.path()).size();
    EXPECT_LT(packed, size);
    const QLocale locale;
    // Sizes use one decimal in the traditional base-1024 format, the way the result box writes
    // them.
    const auto sizeText = [&](qint64 bytes) {
        return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    };
    EXPECT_EQ(boxes[1]->title, QStringLiteral("Pack Database"));
    EXPECT_EQ(boxes[1]->text, QStringLiteral("birds.mdb was packed: %1 reclaimed (%2 before, %3 now).")
                                  .arg(sizeText(size - packed), sizeText(size), sizeText(packed)));
    EXPECT_EQ(boxes[1]->icon, QMessageBox::Information);

    // Packed once more, the file has nothing left to give back.
    boxes = testsupport::answerMessageBoxes({QMessageBox::Ok, QMessageBox::Ok});
    mtest::answerFileDialog(files.path());
    maintenance::packDatabase(app, &window);
    EXPECT_EQ(boxes[1]->text, QStringLiteral("birds.mdb was packed; there was no space to reclaim (%1 now).")
                                  .arg(sizeText(QFileInfo(files.path()).size())));
    EXPECT_EQ(mtest::records(files, files.path()), before);
    // No scratch PACKED.MDB remains after both packs, and the App is left closed with no data
    // file.
    EXPECT_FALSE(QFileInfo::exists(files.filePath(QStringLiteral("PACKED.MDB"))));
    EXPECT_EQ(app.AppState, ProgramState::Closed);
    EXPECT_FALSE(app.DataDb);
}

TEST_F(PackCommandTest, ExistingPackedFileGivesPackErrorAndTheFileStaysAsItWas)
{
    {
        // The inner scope closes PACKED.MDB before the pack looks for it.
        QFile packed(files.filePath(QStringLiteral("PACKED.MDB")));
        ASSERT_TRUE(packed.open(QIODevice::WriteOnly));
        packed.write("old");
    }
    const QByteArray bytes = TempDataFile::bytes(files.path());
    mtest::answerMessageBox(QMessageBox::Ok);
    mtest::answerFileDialog(files.path());
    mtest::ModalSpy errors(isPackError);

    maintenance::packDatabase(app, &window);

    // Exactly one Pack Error appears, naming the PACKED.MDB that blocked the pack, and neither
    // file changes.
    ASSERT_EQ(errors.seen.size(), 1);
    EXPECT_TRUE(errors.seen[0].contains(QStringLiteral("PACKED.MDB"))) << errors.seen[0].toStdString();
    EXPECT_EQ(TempDataFile::bytes(files.path()), bytes);
    EXPECT_EQ(TempDataFile::bytes(files.filePath(QStringLiteral("PACKED.MDB"))), QByteArray("old"));
}

TEST_F(PackCommandTest, NoCommandStartsWhileMaintenanceWorkRuns)
{
    // Catches any modal window at all, so a command that showed a prompt, a dialog or a wizard
    // would be listed.
    mtest::ModalSpy anything([](QWidget*) { return true; });
    {
        // Running marks maintenance work as under way for its scope. All three commands must
        // return without showing anything, and the mark ends with the scope.
        ProgressDialog::Running running;
        EXPECT_TRUE(ProgressDialog::workRunning());
        maintenance::packDatabase(app, &window);
        maintenance::showCopyWizard(app, &window);
        maintenance::showImportWizard(app, &window);
    }
    EXPECT_FALSE(ProgressDialog::workRunning());
    EXPECT_TRUE(anything.seen.isEmpty()) << anything.seen.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PackCommandTest, WizardsAreShownModallyAndFreshEachTime)
{
    // Two rounds, because each showCopyWizard call must build a new wizard on page 0, even though
    // the previous round's wizard had moved past it.
    for (int round = 0; round < 2; ++round) {
        QString seen;
        int page = -1;
        // Runs once the wizard shows modally and must close it, or showCopyWizard would not
        // return.
        mtest::whenModal<CopyWizard>([&](CopyWizard* wizard) {
            seen = wizard->objectName();
            page = wizard->currentPage();
            mtest::type(wizard, 0, QStringLiteral("birds.mdb"));
            mtest::press(wizard, 0); // to page 2, then Cancel there
            mtest::press(wizard, 4);
        });
        maintenance::showCopyWizard(app, &window);
        EXPECT_EQ(seen, QStringLiteral("Form13"));
        EXPECT_EQ(page, 0);
    }
    QString seen;
    mtest::whenModal<ImportWizard>([&](ImportWizard* wizard) {
        seen = wizard->objectName();
        // Cancel on the first page closes the wizard.
        mtest::press(wizard, 1);
    });
    maintenance::showImportWizard(app, &window);
    EXPECT_EQ(seen, QStringLiteral("Form15"));
}
