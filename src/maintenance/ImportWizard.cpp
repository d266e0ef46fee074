#include "ImportWizard.h"

#include "DataFileImport.h"
#include "FileChooserPanel.h"
#include "FileOps.h"
#include "ProgressDialog.h"
#include "WizardParts.h"
#include "core/gui/App.h"
#include "core/gui/Hourglass.h"
#include "core/gui/Messages.h"
#include "core/gui/Placement.h"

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
constexpr std::array<int, 2> kDefaultButton{0, 3};

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace

ImportWizard::ImportWizard(App& app, QWidget* parent)
    : QDialog(parent, placement::fixedDialogFlags()), m_app(app), m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("DB Import Wizard"));
    setModal(true);

    const std::array<const char*, 5> captions{"&Next", "&Cancel", "&Back", "&Finish", "&Cancel"};
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = makeButton(i, QString::fromLatin1(captions[i]), this);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { Command1Click(i); });
    }

    // Page 1: the file that receives the records.
    m_frames[0] = makeFrame(0, QStringLiteral("Destination DB"), m_pages);
    m_destination = new FileChooserPanel(0, 1, m_frames[0]);
    auto* page1 = new QVBoxLayout(m_frames[0]);
    page1->addWidget(makeInstruction(0, QStringLiteral("Select the destination database"), m_frames[0]));
    page1->addWidget(m_destination, 1);
    page1->addLayout(buttonRow({m_buttons[0], m_buttons[1]}));

    // Page 2: the file whose records are added.
    m_frames[1] = makeFrame(1, QStringLiteral("Source DB"), m_pages);
    m_source = new FileChooserPanel(1, 2, m_frames[1]);
    auto* page2 = new QVBoxLayout(m_frames[1]);
    page2->addWidget(makeInstruction(1, QStringLiteral("Select the source database"), m_frames[1]));
    page2->addWidget(m_source, 1);
    page2->addLayout(buttonRow({m_buttons[2], m_buttons[3], m_buttons[4]}));

    for (QGroupBox* frame : m_frames)
        m_pages->addWidget(frame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_pages);

    placement::fixSize(this, kWidthTwips, kHeightTwips);
    placement::centreOnScreen(this);
    m_destination->setFilterIndex(0);
    showPage(0);
}

int ImportWizard::currentPage() const
{
    return m_pages->currentIndex();
}

void ImportWizard::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    m_buttons[kDefaultButton[page]]->setDefault(true);
    // The name box of the page takes the keys.
    (page == 0 ? m_destination : m_source)->nameBox()->setFocus();
}

void ImportWizard::Command1Click(int index)
{
    switch (index) {
    case 0: // Next on the destination page
        if (m_destination->name().isEmpty()) {
            showMessage(this, kSelectFileToCopy, kCopyError);
        } else if (!isExistingFile(m_destination->fullPath())) {
            showMessage(this, kFileDoesNotExist, kCopyError);
        } else {
            m_source->takeChoicesFrom(*m_destination);
            showPage(1);
        }
        break;
    case 2:
        showPage(0);
        break;
    case 3: // Finish: the source is checked, then imported
        if (m_source->name().isEmpty())
            showMessage(this, kSelectNewName, kCopyError);
        else if (!isExistingFile(m_source->fullPath()))
            showMessage(this, kFileDoesNotExist, kCopyError);
        else if (maintenance::sameFile(m_destination->fullPath(), m_source->fullPath()))
            showMessage(this, maintenance::sameFileText(m_destination->fullPath()), kCopyError);
        else
            import();
        break;
    case 1:
    case 4:
        reject();
        break;
    default:
        break;
    }
}

void ImportWizard::import()
{
    if (ProgressDialog::workRunning())
        return;
    const QString destination = m_destination->fullPath();
    const QString source = m_source->fullPath();

    ProgressDialog::Running running;
    ToggleHourglass();
    try {
        ProgressDialog box(windowTitle(),
                           QStringLiteral("Importing the records of %1 into %2.")
                               .arg(QFileInfo(source).fileName(), QFileInfo(destination).fileName()),
                           this);
        maintenance::importDataFile(m_app, destination, source, box.progress());
    } catch (const std::exception& error) {
        showError(this,
                  failureText(error)
                      + QStringLiteral(" Nothing was imported: %1 is as it was.").arg(QFileInfo(destination).fileName()),
                  QStringLiteral("Could not import"));
        return;
    }
    HourglassOff();
    accept();
}
