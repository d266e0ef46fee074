/*
 * Runs the two-page import wizard. Next on the destination page checks that an existing file is
 * chosen, then copies that page's place, folder and filter to the source page. Finish checks the
 * source, refuses the same file on both pages, and runs importDataFile under
 * ProgressDialog::runWork. importDataFile opens the destination as DataDb and the source as RefDb
 * and passes them to engine::importRecords, with a ClosesFiles guard that closes both whether it
 * returns or throws. Every button goes through Command1Click, by its index in m_buttons.
 */
#include "ImportWizard.h"

#include "FileChooserPanel.h"
#include "ProgressDialog.h"
#include "WizardParts.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/maintenance/DataFileImport.h"
#include "core/maintenance/DoneMessages.h"
#include "core/maintenance/FileOps.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Placement.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <array>

namespace maintenance {

using namespace wizardparts;

namespace {

// The button that Enter presses on each page.
constexpr std::array<int, 2> kDefaultButton{0, 3};

// Closes the program's two files when the import ends.
class ClosesFiles {
public:
    // Holds only a reference, so the App must outlive the guard.
    explicit ClosesFiles(App& app) : m_app(app) {}
    // Runs on a normal return and during stack unwinding, so an exception from opening or
    // importing still leaves both files closed.
    ~ClosesFiles() { m_app.closeFiles(); }
    // Not copyable, since a copy would close the files again when it was destroyed.
    ClosesFiles(const ClosesFiles&) = delete;
    ClosesFiles& operator=(const ClosesFiles&) = delete;

private:
    App& m_app;
};

} // namespace

engine::ImportCounts importDataFile(App& app, const QString& destination, const QString& source,
                                    const engine::Progress& progress)
{
    // This runs before the guard exists, so if it throws, the files the program already has open
    // stay as they are.
    refuseImport(destination, source);
    ClosesFiles closeAtEnd(app);
    app.closeFiles();
    // If opening the source throws, the guard still closes the destination that was just opened.
    app.DataDb = engine::OpenDatabase(destination, engine::FileKind::DataFile);
    app.RefDb = engine::OpenDatabase(source, engine::FileKind::DataFile);
    return engine::importRecords(*app.DataDb, *app.RefDb, progress);
}

ImportWizard::ImportWizard(App& app, QWidget* parent)
    : QDialog(parent, placement::fixedDialogFlags())
    , m_app(app)
    , m_pages(setUpWizard(this, QStringLiteral("Form15"), QStringLiteral("DB Import Wizard")))
{
    // Indices 0 and 1 sit on the destination page and 2 to 4 on the source page; the switch in
    // Command1Click relies on this order of captions.
    m_buttons = makeButtons({"&Next", "&Cancel", "&Back", "&Finish", "&Cancel"}, this,
                            [this](int i) { Command1Click(i); });

    // The file that receives the records, then the file whose records are added.
    m_destination = addFilePage(m_pages, 0, QStringLiteral("Destination DB"),
                                QStringLiteral("Select the destination database"), {m_buttons[0], m_buttons[1]});
    m_source = addFilePage(m_pages, 1, QStringLiteral("Source DB"), QStringLiteral("Select the source database"),
                           {m_buttons[2], m_buttons[3], m_buttons[4]});

    // The destination starts on filter 0, the .mdb filter, and the source page takes it over on
    // Next.
    m_destination->setFilterIndex(0);
    showPage(0);
}

int ImportWizard::currentPage() const
{
    return m_pages->currentIndex();
}

void ImportWizard::showPage(int page)
{
    // The name box of the page takes the keys.
    wizardparts::showPage(m_pages, page, m_buttons[kDefaultButton[page]],
                          (page == 0 ? m_destination : m_source)->nameBox());
}

void ImportWizard::Command1Click(int index)
{
    switch (index) {
    case 0: // Next on the destination page
        if (checkFileToRead(this, *m_destination, kSelectFileToCopy)) {
            // The source page opens in the destination's place, folder and filter, and its own
            // name box is left untouched.
            m_source->takeChoicesFrom(*m_destination);
            showPage(1);
        }
        break;
    case 2:
        showPage(0);
        break;
    case 3: // Finish: the source is checked, then imported
        if (!checkFileToRead(this, *m_source, kSelectNewName))
            break;
        // The same file on both pages shows a Copy error box, and the wizard stays on the source
        // page.
        if (maintenance::sameFile(m_destination->fullPath(), m_source->fullPath()))
            showMessage(this, maintenance::sameFileText(m_destination->fullPath()), kCopyError);
        else
            import();
        break;
    case 1:
    // Both Cancel buttons close the wizard without importing.
    case 4:
        reject();
        break;
    default:
        break;
    }
}

void ImportWizard::import()
{
    const QString destination = m_destination->fullPath();
    const QString source = m_source->fullPath();
    // For example, source birds.mdb and destination main.mdb give "Importing the records of
    // birds.mdb into main.mdb."
    const QString text = QStringLiteral("Importing the records of %1 into %2.")
                             .arg(QFileInfo(source).fileName(), QFileInfo(destination).fileName());
    engine::ImportCounts added;
    // The lambda captures by reference: added is written inside runWork and read only after
    // runWork returns true.
    const auto work = [&](const engine::Progress& progress) {
        added = maintenance::importDataFile(m_app, destination, source, progress);
    };
    // On failure runWork has already shown the error followed by the sentence naming the
    // destination, and the wizard stays open for another choice.
    if (!ProgressDialog::runWork(
            this, windowTitle(), text, work, QStringLiteral("Could not import"),
            QStringLiteral(" Nothing was imported: %1 is as it was.").arg(QFileInfo(destination).fileName())))
        return;
    showMessage(this, maintenance::importedText(destination, source, added), windowTitle(), QMessageBox::Ok,
                QMessageBox::Information);
    // The wizard closes only after a successful import and its message.
    accept();
}

} // namespace maintenance
