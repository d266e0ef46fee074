/*
 * Ends the program after a settings failure, showing its message first when widgets exist.
 */
#include "SettingsFailure.h"

#include "Hourglass.h"
#include "Messages.h"
#include "core/data/Settings.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

void endAfterSettingsFailure(const QString& title, const QString& text)
{
    HourglassOff();
    // A message box needs a QApplication, not only a QCoreApplication.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        showMessage(QApplication::activeWindow(), text, title);
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit skips exit handlers and destructors, so the streams are flushed first.
    std::_Exit(EXIT_FAILURE);
}

void installSettingsFailureHandler()
{
    settings::setFailureHandler(
        [](const QString& title, const QString& text) { endAfterSettingsFailure(title, text); });
}
