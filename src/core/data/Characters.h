#pragma once

#include <QString>

// Texts measured the way the data file's fields count them: in characters, so a character outside
// the basic plane (two UTF-16 units) counts once and is never cut in half.
namespace characters {

int count(const QString& text);
QString first(const QString& text, int count);

} // namespace characters
