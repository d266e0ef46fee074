#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

class FileChooserPanel;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// Pieces shared by the copy wizard and the import wizard.
namespace wizardparts {

// The designed size of both wizards, in twips.
constexpr double kWidthTwips = 5430;
constexpr double kHeightTwips = 4155;

// Names the wizard, makes it modal at its designed size in the middle of the screen, and returns
// the stack that holds its pages and fills it.
QStackedWidget* setUpWizard(QDialog* wizard, const QString& formName, const QString& title);

// The button array Command1 of a wizard: element i has captions[i] and calls click(i).
std::vector<QPushButton*> makeButtons(const QStringList& captions, QWidget* wizard,
                                      const std::function<void(int)>& click);

// Page `index` of a wizard: the frame Frame1(index) with its caption.
QGroupBox* makeFrame(int index, const QString& caption, QWidget* parent);
// The instruction Label1(index) at the top of a page.
QLabel* makeInstruction(int index, const QString& text, QWidget* parent);
// Element `index` of the button array Command1.
QPushButton* makeButton(int index, const QString& text, QWidget* parent);
// The buttons at the foot of a page, to the right.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);

// Adds page `index` that chooses a file: its frame, its instruction, a file chooser whose name box
// is Text1(index) and whose lists are numbered index + 1, and its buttons. Returns the chooser.
FileChooserPanel* addFilePage(QStackedWidget* pages, int index, const QString& caption, const QString& instruction,
                              std::initializer_list<QPushButton*> buttons);

// Brings page `page` to the front: Enter presses `defaultButton` and `focus` takes the keys.
void showPage(QStackedWidget* pages, int page, QPushButton* defaultButton, QWidget* focus);

// The box titles and texts of the checks made before the work starts.
inline const QString kCopyError = QStringLiteral("Copy error");
inline const QString kSelectFileToCopy = QStringLiteral("Select a file to copy");
inline const QString kFileDoesNotExist = QStringLiteral("File does not exist.");
inline const QString kSelectNewName = QStringLiteral("Select a name for the new file");
inline const QString kFileExists = QStringLiteral("File exists. Select another name.");

// A data file to read from: an existing file (a folder or a missing name is not one).
bool isExistingFile(const QString& path);
// A name that is taken: any file, folder or link.
bool isTaken(const QString& path);

// Checks that `chooser` names an existing file to read; if not, says so in a Copy error box
// (`noNameText` when the name box is empty) and returns false.
bool checkFileToRead(QWidget* wizard, const FileChooserPanel& chooser, const QString& noNameText);

} // namespace wizardparts
