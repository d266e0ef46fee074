/*
 * The three-page copy wizard keeps its pages in a stacked widget and sends every click of its
 * eight buttons to Command1Click with the button's index. Next on the source page must pass
 * checkFileToRead, and then carries the source panel's folder and filter over to the destination
 * panel. Next on the destination page adds ".mdb" to a bare name and refuses a path that isTaken
 * reports. Finish runs maintenance::copyDataFile inside a progress dialog and accepts the dialog
 * only when that work succeeded. Back only switches pages, and each Cancel rejects.
 */
#include "CopyWizard.h"

#include "FileChooserPanel.h"
#include "ProgressDialog.h"
#include "WizardParts.h"
#include "core/maintenance/DataFileCopy.h"
#include "core/maintenance/DoneMessages.h"
#include "gui/Messages.h"
#include "gui/Placement.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>

namespace maintenance {

using namespace wizardparts;

namespace {

// The button that Enter presses on each page.
constexpr std::array<int, 3> kDefaultButton{0, 2, 6};

} // namespace

CopyWizard::CopyWizard(QWidget* parent)
    : QDialog(parent, placement::fixedDialogFlags())
    , m_pages(setUpWizard(this, QStringLiteral("Form13"), QStringLiteral("DB Copy Wizard")))
{
    // The order fixes the indexes: page 0 holds 0 Next and 1 Cancel, page 1 holds 2 Next, 3 Back
    // and 4 Cancel, and page 2 holds 5 Back, 6 Finish and 7 Cancel. Command1Click and
    // kDefaultButton both depend on it.
    m_buttons = makeButtons({"&Next", "&Cancel", "&Next", "&Back", "&Cancel", "&Back", "&Finish", "&Cancel"}, this,
                            [this](int i) { Command1Click(i); });

    m_source = addFilePage(m_pages, 0, QStringLiteral("Source DB"),
                           QStringLiteral("Select the database to copy.  If the file is in use, close it first."),
                           {m_buttons[0], m_buttons[1]});
    m_destination = addFilePage(m_pages, 1, QStringLiteral("Destination DB"),
                                QStringLiteral("Select the new database name."),
                                {m_buttons[2], m_buttons[3], m_buttons[4]});

    // Page 3: what the new file keeps.
    QGroupBox* preserve = makeFrame(2, QStringLiteral("Preserve Data"), m_pages);
    m_keepConfiguration = new QCheckBox(QStringLiteral("Keep Configuration Information"), preserve);
    m_keepConfiguration->setObjectName(QStringLiteral("Check1"));
    m_keepConfiguration->setChecked(true);
    m_keepQueries = new QCheckBox(QStringLiteral("Keep Queries"), preserve);
    m_keepQueries->setObjectName(QStringLiteral("Check2"));
    m_keepQueries->setChecked(true);
    auto* page3 = new QVBoxLayout(preserve);
    page3->addSpacing(12);
    page3->addWidget(m_keepConfiguration);
    page3->addWidget(m_keepQueries);
    page3->addStretch(1);
    page3->addLayout(buttonRow({m_buttons[5], m_buttons[6], m_buttons[7]}));
    m_pages->addWidget(preserve);

    // Filter 0 lists only "*.mdb" files; the destination panel takes this filter over when Next is
    // pressed on page 0.
    m_source->setFilterIndex(0);
    showPage(0);
}

int CopyWizard::currentPage() const
{
    return m_pages->currentIndex();
}

void CopyWizard::showPage(int page)
{
    // The name box of a file page takes the keys; on the last page, Finish.
    QPushButton* defaultButton = m_buttons[kDefaultButton[page]];
    QWidget* focus = defaultButton;
    if (page < 2)
        focus = (page == 0 ? m_source : m_destination)->nameBox();
    wizardparts::showPage(m_pages, page, defaultButton, focus);
}

void CopyWizard::Command1Click(int index)
{
    // The index is the button's place in m_buttons; for example, Back on the last page is 5 and
    // returns to page 1. Any index outside 0 to 7 does nothing.
    switch (index) {
    case 0: // Next on the source page
        // On success the destination starts in the source's folder with the same filter, so a copy
        // beside the original needs only a new name.
        if (checkFileToRead(this, *m_source, kSelectFileToCopy)) {
            m_destination->takeChoicesFrom(*m_source);
            showPage(1);
        }
        break;
    case 2: // Next on the destination page: an existing file is never overwritten
        // An empty name is refused here because fullPath would return an empty string for it.
        if (m_destination->name().isEmpty()) {
            showMessage(this, kSelectNewName, kCopyError);
            break;
        }
        addDataFileExtension();
        // The extension is added before the test, so typing "birds" checks for "birds.mdb", which
        // is also the name the copy is written to.
        if (isTaken(m_destination->fullPath()))
            showMessage(this, kFileExists, kCopyError);
        else
            showPage(2);
        break;
    case 3:
        showPage(0);
        break;
    case 5:
        showPage(1);
        break;
    case 6:
        copy();
        break;
    case 1:
    case 4:
    case 7:
        reject();
        break;
    default:
        break;
    }
}

void CopyWizard::addDataFileExtension()
{
    // As the file dialog of New does: a file name without any "." gets ".mdb".
    const QString name = m_destination->name();
    // QFileInfo::fileName takes only the part after the last separator, so a dot in a folder name
    // does not count: "old.data/birds" becomes "old.data/birds.mdb", while "birds.v2" is left as
    // it is.
    const QString fileName = QFileInfo(name).fileName();
    if (!fileName.isEmpty() && !fileName.contains(QLatin1Char('.')))
        m_destination->setName(name + QStringLiteral(".mdb"));
}

void CopyWizard::copy()
{
    const QString source = m_source->fullPath();
    const QString destination = m_destination->fullPath();
    maintenance::CopyChoices choices;
    choices.keepConfiguration = m_keepConfiguration->isChecked();
    choices.keepQueries = m_keepQueries->isChecked();
    const QString text =
        QStringLiteral("Copying %1 to %2.").arg(QFileInfo(source).fileName(), QFileInfo(destination).fileName());
    // The lambda writes copied while runWork runs it, and copied is read only after runWork has
    // returned true.
    engine::RecordCounts copied;
    const auto work = [&](const engine::Progress& progress) {
        copied = maintenance::copyDataFile(source, destination, choices, progress);
    };
    // On failure the wizard stays open on the last page, so the user can go back or cancel.
    if (!ProgressDialog::runWork(this, windowTitle(), text, work, QStringLiteral("Could not copy")))
        return;
    showMessage(this, maintenance::copiedText(source, destination, copied), windowTitle(), QMessageBox::Ok,
                QMessageBox::Information);
    accept();
}

} // namespace maintenance
