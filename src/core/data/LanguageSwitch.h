#pragma once

#include "SpeciesList.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {
class Database;
}

// Switching the reference list BIRDS.XXX to another language of the species data, with the edits
// the user made to the list in use carried over by Latin name.
namespace species {

struct LanguageSwitch {
    QList<Species> species; // the new list, in the collation order of its language, edits applied
    QString language;       // the language of the new list
    QString oldLanguage;    // the language the list in use was built in; empty when none fits it
    int fallbacks = 0;      // entries of the new list under their English name, having none in it
    int carried = 0;        // edits carried over (one per Latin name)
    QStringList notCarried; // a sentence for each edit that could not be carried over
};

// The language whose list `current` was built from: the one whose names (with English ones where
// it has none) match most of its entries, English on a tie. Empty when none matches at least half.
QString languageOf(const Dataset& dataset, const QList<Species>& current);

// The list in `language` with the user's edits to `current` applied. An edit is a difference between
// `current` and the list the dataset gives in current's language, per Latin name (letter case
// ignored):
// - a species the user deleted is left out;
// - a species the user added (a Latin name the list did not have) is added, unless the new list
//   has that Latin name already: then the new list's entry stays and the edit is listed;
// - a name the user changed is carried over when the new list's name comes from the same language
//   as the old one (the same language again, or English for a species that has a name in neither);
//   else the new list's name stays and the edit is listed.
// When `current` fits no language, nothing is carried over and that is listed.
LanguageSwitch switchLanguage(const Dataset& dataset, const QList<Species>& current, const QString& language);

// The entries of a reference file in stored order; EngineError when it cannot be read.
QList<Species> readReferenceFile(const QString& path);
// The same from a reference file already open (the program's RefDb).
QList<Species> readReferenceList(engine::Database& reference);

// Writes `species` as the reference file `path`, the file there before kept as `backupPath` (an
// older backup replaced). The old file stays in place when the new one cannot be written.
void replaceReferenceFile(const QList<Species>& species, const QString& path, const QString& backupPath);

} // namespace species
