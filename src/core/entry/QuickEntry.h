#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Quick entry of the birds of an outing by codes and word starts, without windows: the 4-letter codes
// of a name, the candidates for what the birder typed in their order, and the count typed with it.
namespace quickentry {

// The 4-letter codes of an entry, upper case, accents and apostrophes dropped, each once:
// - from the English name (a part in parentheses left off): one word, its first four letters
//   (MALL); two words, 2 + 2 (AMRO); three, 1 + 1 + 2 (BWPR); four or more, the first letter of the
//   first four words. A hyphen breaks words; the variant that keeps a hyphenated word whole counts too
//   (CSEA and CRSE for Crested Serpent-Eagle);
// - from the scientific name, its first two words 2 + 2 (TUMI for Turdus migratorius).
QStringList codes(const QString& english, const QString& latin);

// An entry of the reference list as quick entry searches it.
struct Entry {
    QString english;
    QString latin;
    QString local;          // the name in the language in use, when it differs from `english`
    bool oneSpecies = true; // false for a spuh, slash or hybrid
    bool group = false;     // a subspecies group, form, intergrade or domestic type of a species
    QStringList codes;      // codes(english, latin)
    QStringList words;      // the search keys of every word of the names, lower case
};

// An entry with its codes and words made.
Entry makeEntry(const QString& english, const QString& latin, const QString& local = QString(), bool oneSpecies = true,
                bool group = false);

// The entries that match `typed`, best first, at most `limit`. Every blank-separated part of `typed`
// must be the start of a word of one of the names (accents and letter case aside, in any order), or
// the whole text one of the entry's codes, or, while two or three letters are typed, the start of one
// ("amr" on the way to AMRO). Order: entries recorded in this data file first, the most recorded
// first (`recorded`: records per entry index), then the rest. Within each: a whole code before a
// word start, and the English name's code (hyphens breaking words) before its other codes; then
// spuhs, slashes and hybrids after the species, subspecies groups and forms after the species
// themselves; then the list's (taxonomic) order.
QList<int> candidates(const QList<Entry>& list, const QString& typed, const QHash<int, int>& recorded, int limit = 50);

// What the birder typed on the line: a count first ("3 amro", "12amro") or last ("amro 3"), or "x"
// for present but not counted ("x amro").
struct Line {
    QString query;        // the text that names the bird
    int count = 1;        // the number seen (1 when none was typed)
    bool present = false; // "x": seen, not counted (stored as 0)
};
Line parseLine(const QString& text);

} // namespace quickentry
