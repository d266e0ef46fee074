#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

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

// The table of module `name` (looked for as places says), loaded at the first call and kept for the
// program's run; null when it cannot be, with `error` (if given) the sentence `sentence` makes of
// what load says went wrong.
template <class Table>
const Table* keptTable(const QString& name, const QString& built, const char* entry,
                       const std::function<QString(const QString& why)>& sentence, QString* error)
{
    static QString failure;
    static const Table* const table = [&] {
        QString why;
        const Table* loaded = loadTable<Table>(places(name, built), entry, &why);
        if (!loaded)
            failure = sentence(why);
        return loaded;
    }();
    if (!table && error)
        *error = failure;
    return table;
}

} // namespace programmodule
