/*
 * Builds the parts both maintenance wizards share and checks chosen files before work starts.
 * setUpWizard makes the page stack. makeButtons creates the Command1 array and routes each click
 * to one handler by index. addFilePage appends a frame holding an instruction, a FileChooserPanel
 * and a button row, so page indices follow the order of the calls. showPage brings a page to the
 * front, and checkFileToRead tests a chooser and shows a Copy error box when it fails.
 */
#include "WizardParts.h"

#include "FileChooserPanel.h"
#include "gui/Messages.h"
#include "gui/Placement.h"

#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace wizardparts {

QStackedWidget* setUpWizard(QDialog* wizard, const QString& formName, const QString& title)
{
    wizard->setObjectName(formName);
    wizard->setWindowTitle(title);
    wizard->setModal(true);
    auto* pages = new QStackedWidget(wizard);
    auto* layout = new QVBoxLayout(wizard);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pages);
    placement::fixSize(wizard, kWidthTwips, kHeightTwips);
    placement::centreOnScreen(wizard);
    return pages;
}

std::vector<QPushButton*> makeButtons(const QStringList& captions, QWidget* wizard,
                                      const std::function<void(int)>& click)
{
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < captions.size(); ++i) {
        buttons.push_back(makeButton(i, captions[i], wizard));
        // Each connection copies click and its own i, so button 2 calls click(2) long after this
        // returns; the wizard is the context object, so the connections end with it.
        QObject::connect(buttons.back(), &QPushButton::clicked, wizard, [click, i] { click(i); });
    }
    return buttons;
}

QGroupBox* makeFrame(int index, const QString& caption, QWidget* parent)
{
    auto* frame = new QGroupBox(caption, parent);
    // Page 1 gives Frame1(1), which matches Label1(1) and Text1(1) on the same page.
    frame->setObjectName(QStringLiteral("Frame1(%1)").arg(index));
    return frame;
}

QLabel* makeInstruction(int index, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Label1(%1)").arg(index));
    label->setWordWrap(true);
    return label;
}

QPushButton* makeButton(int index, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("Command1(%1)").arg(index));
    return button;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout();
    // The stretch comes first, so the buttons sit at the right in the order given.
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

FileChooserPanel* addFilePage(QStackedWidget* pages, int index, const QString& caption, const QString& instruction,
                              std::initializer_list<QPushButton*> buttons)
{
    QGroupBox* frame = makeFrame(index, caption, pages);
    // Lists are numbered one higher than the page: page 0 gets Text1(0) with File1, Dir1, Drive1
    // and Combo1.
    auto* chooser = new FileChooserPanel(index, index + 1, frame);
    auto* page = new QVBoxLayout(frame);
    page->addWidget(makeInstruction(index, instruction, frame));
    // Stretch factor 1 gives the chooser all spare height above the buttons.
    page->addWidget(chooser, 1);
    page->addLayout(buttonRow(buttons));
    // Pages are appended, so index must equal the number of pages already added for the names and
    // the stack position to agree.
    pages->addWidget(frame);
    return chooser;
}

void showPage(QStackedWidget* pages, int page, QPushButton* defaultButton, QWidget* focus)
{
    pages->setCurrentIndex(page);
    // In a dialog only one push button is the default at a time, so Enter presses only this page's
    // button.
    defaultButton->setDefault(true);
    focus->setFocus();
}

bool isExistingFile(const QString& path)
{
    // An empty path is refused before QFileInfo is asked; a folder or a missing path gives false.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool isTaken(const QString& path)
{
    const QFileInfo info(path);
    // exists follows links, so a link to nothing is counted only through isSymLink.
    return info.exists() || info.isSymLink();
}

bool checkFileToRead(QWidget* wizard, const FileChooserPanel& chooser, const QString& noNameText)
{
    // The empty name is tested first, so a typed name such as missing.mdb gets "File does not
    // exist." only when the box has text.
    if (chooser.name().isEmpty()) {
        showMessage(wizard, noNameText, kCopyError);
        return false;
    }
    if (!isExistingFile(chooser.fullPath())) {
        showMessage(wizard, kFileDoesNotExist, kCopyError);
        return false;
    }
    return true;
}

} // namespace wizardparts
