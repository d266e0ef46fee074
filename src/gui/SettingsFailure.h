#pragma once

#include <QString>

// A failure of the settings store ends the program after its message ("Get Variable" or "Put
// Variable" is the title): the store of the open file can no longer be trusted, so nothing more is
// written. No window's closing handler runs.
[[noreturn]] void endAfterSettingsFailure(const QString& title, const QString& text);

// Makes the settings store report its failures with endAfterSettingsFailure.
void installSettingsFailureHandler();
