#include "CopyWizard.h"

#include "DataFileCopy.h"
#include "FileChooserPanel.h"
#include "ProgressDialog.h"
#include "WizardParts.h"
#include "core/gui/Hourglass.h"
#include "core/gui/Messages.h"
#include "core/gui/Placement.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

using namespace wizardparts;

namespace {

// The button that Enter presses on each page.
constexpr std::array<int, 3> kDefaultButton{0, 2, 6};

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace

CopyWizard::CopyWizard(QWidget* parent)
    : QDialog(parent, placement::fixedDialogFlags()), m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("DB Copy Wizard"));
    setModal(true);

    const std::array<const char*, 8> captions{"&Next", "&Cancel", "&Next", "&Back", "&Cancel", "&Back", "&Finish", "&Cancel"};
    for (int i = 0; i < 8; ++i) {
        m_buttons[i] = makeButton(i, QString::fromLatin1(captions[i]), this);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { Command1Click(i); });
    }

    // Page 1: the source.
    m_frames[0] = makeFrame(0, QStringLiteral("Source DB"), m_pages);
    m_source = new FileChooserPanel(0, 1, m_frames[0]);
    auto* page1 = new QVBoxLayout(m_frames[0]);
    page1->addWidget(makeInstruction(0, QStringLiteral("Select the database to copy.  If the file is in use, close it first."),
                                     m_frames[0]));
    page1->addWidget(m_source, 1);
    page1->addLayout(buttonRow({m_buttons[0], m_buttons[1]}));

    // Page 2: the new file.
    m_frames[1] = makeFrame(1, QStringLiteral("Destination DB"), m_pages);
    m_destination = new FileChooserPanel(1, 2, m_frames[1]);
    auto* page2 = new QVBoxLayout(m_frames[1]);
    page2->addWidget(makeInstruction(1, QStringLiteral("Select the new database name."), m_frames[1]));
    page2->addWidget(m_destination, 1);
    page2->addLayout(buttonRow({m_buttons[2], m_buttons[3], m_buttons[4]}));

    // Page 3: what the new file keeps.
    m_frames[2] = makeFrame(2, QStringLiteral("Preserve Data"), m_pages);
    m_keepConfiguration = new QCheckBox(QStringLiteral("Keep Configuration Information"), m_frames[2]);
    m_keepConfiguration->setObjectName(QStringLiteral("Check1"));
    m_keepConfiguration->setChecked(true);
    m_keepQueries = new QCheckBox(QStringLiteral("Keep Queries"), m_frames[2]);
    m_keepQueries->setObjectName(QStringLiteral("Check2"));
    m_keepQueries->setChecked(true);
    auto* page3 = new QVBoxLayout(m_frames[2]);
    page3->addSpacing(12);
    page3->addWidget(m_keepConfiguration);
    page3->addWidget(m_keepQueries);
    page3->addStretch(1);
    page3->addLayout(buttonRow({m_buttons[5], m_buttons[6], m_buttons[7]}));

    for (QGroupBox* frame : m_frames)
        m_pages->addWidget(frame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_pages);

    placement::fixSize(this, kWidthTwips, kHeightTwips);
    placement::centreOnScreen(this);
    m_source->setFilterIndex(0);
    showPage(0);
}

int CopyWizard::currentPage() const
{
    return m_pages->currentIndex();
}

void CopyWizard::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    m_buttons[kDefaultButton[page]]->setDefault(true);
    // The name box of a file page takes the keys; on the last page, Finish.
    if (page == 0)
        m_source->nameBox()->setFocus();
    else if (page == 1)
        m_destination->nameBox()->setFocus();
    else
        m_buttons[kDefaultButton[page]]->setFocus();
}

void CopyWizard::Command1Click(int index)
{
    switch (index) {
    case 0: // Next on the source page
        if (m_source->name().isEmpty()) {
            showMessage(this, kSelectFileToCopy, kCopyError);
        } else if (!isExistingFile(m_source->fullPath())) {
            showMessage(this, kFileDoesNotExist, kCopyError);
        } else {
            m_destination->takeChoicesFrom(*m_source);
            showPage(1);
        }
        break;
    case 2: // Next on the destination page: an existing file is never overwritten
        if (m_destination->name().isEmpty())
            showMessage(this, kSelectNewName, kCopyError);
        else if (isTaken(m_destination->fullPath()))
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

void CopyWizard::copy()
{
    if (ProgressDialog::workRunning())
        return;
    const QString source = m_source->fullPath();
    const QString destination = m_destination->fullPath();
    maintenance::CopyChoices choices;
    choices.keepConfiguration = m_keepConfiguration->isChecked();
    choices.keepQueries = m_keepQueries->isChecked();

    ProgressDialog::Running running;
    ToggleHourglass();
    try {
        ProgressDialog box(windowTitle(),
                           QStringLiteral("Copying %1 to %2.").arg(QFileInfo(source).fileName(), QFileInfo(destination).fileName()),
                           this);
        maintenance::copyDataFile(source, destination, choices, box.progress());
    } catch (const std::exception& error) {
        showError(this, failureText(error), QStringLiteral("Could not copy"));
        return;
    }
    HourglassOff();
    accept();
}
