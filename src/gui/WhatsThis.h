#pragma once

#include <QString>

class QWidget;

// The texts that What's This mode shows for the controls of the record windows.
namespace whatsthis {

// The text for control `name` ("cbIndex", "Text1(3)", "mFOpen") of window `window` ("Form1",
// "Form4"); empty when there is none.
QString text(const QString& window, const QString& name);

// Gives every named control and menu item of the window its text.
void apply(QWidget* window);

} // namespace whatsthis
