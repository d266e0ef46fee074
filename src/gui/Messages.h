#pragma once

#include <QMessageBox>
#include <QString>

#include <exception>

class QWidget;

// The program's message boxes: a QMessageBox with the given title, text, buttons, icon and default
// button, shown modally. A box without a title of its own shows the program's name. `detail`, when
// given, is a second paragraph under the text (the box's informative text).
QMessageBox::StandardButton showMessage(QWidget* parent, const QString& text, const QString& title = QString(),
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::Icon icon = QMessageBox::NoIcon,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                        const QString& detail = QString());

// The "Error" box of a failed command: the failure's sentence and an OK button. The hourglass is
// switched off first.
void showError(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Error"));

// The sentence a failure carries: the engine's text, or the message of any other exception.
QString failureText(const std::exception& error);

// The program's name, the title of boxes without one of their own.
inline const QString kProgramName = QStringLiteral("Avilog32");
