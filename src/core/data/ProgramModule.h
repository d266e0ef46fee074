#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

// Parts of the program built as modules of their own (shared libraries beside the program), so that
// the large libraries they need are loaded when the part is first used rather than at every start:
// libzip with libcrypto for reading archives, Qt Charts with OpenGL for the charts. A module hands
// over a table of its functions through one C function; the table's first member is its own size,
// which must be the program's, so that a module of another build is refused rather than called.
namespace programmodule {

// Where the module file `name` is looked for: beside the program, then at `built`, where the build
// put it (for the tests and tools elsewhere in the build tree).
QStringList places(const QString& name, const QString& built);

// The table that `entry` gives, of the module in the first of `places` that has a fitting one; null
// when none does, with `why` (if given) the end of a sentence about the module saying what went
// wrong ("was not found beside the program").
const void* load(const QStringList& places, const char* entry, std::size_t size, QString* why);

template <class Table>
const Table* loadTable(const QStringList& places, const char* entry, QString* why)
{
    return static_cast<const Table*>(load(places, entry, sizeof(Table), why));
}

} // namespace programmodule
