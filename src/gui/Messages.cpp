/*
 * Builds and runs the program's modal message boxes, restoring focus afterwards through a
 * FocusReturn held for the box's lifetime, and turns exceptions into text for them; showError
 * clears any hourglass before showing its box.
 */
#include "Messages.h"

#include "FocusReturn.h"
#include "Hourglass.h"
#include "core/engine/EngineError.h"

QMessageBox::StandardButton showMessage(QWidget* parent, const QString& text, const QString& title,
                                        QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                        QMessageBox::StandardButton defaultButton, const QString& detail)
{
    // When the box closes, the keyboard is back in the window and the control the user was in.
    const FocusReturn focusReturn;
    QMessageBox box(icon, title.isEmpty() ? kProgramName : title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // Plain text, so markup-like characters in a message show as written.
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    return QMessageBox::StandardButton(box.exec());
}

void showError(QWidget* parent, const QString& text, const QString& title)
{
    HourglassOff();
    showMessage(parent, text, title);
}

QString failureText(const std::exception& error)
{
    // Engine errors carry their own text; other exceptions give what(), read as UTF-8.
    if (const auto* engineError = dynamic_cast<const engine::EngineError*>(&error))
        return engineError->text();
    return QString::fromUtf8(error.what());
}
