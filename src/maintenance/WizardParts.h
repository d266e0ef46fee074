#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// Pieces shared by the copy wizard and the import wizard.
namespace wizardparts {

// Page `index` of a wizard: the frame Frame1(index) with its caption.
QGroupBox* makeFrame(int index, const QString& caption, QWidget* parent);
// The instruction Label1(index) at the top of a page.
QLabel* makeInstruction(int index, const QString& text, QWidget* parent);
// Element `index` of the button array Command1.
QPushButton* makeButton(int index, const QString& text, QWidget* parent);

// The designed size of both wizards, in twips.
constexpr double kWidthTwips = 5430;
constexpr double kHeightTwips = 4155;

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

} // namespace wizardparts
