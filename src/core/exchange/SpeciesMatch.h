#pragma once

#include "core/data/SpeciesList.h"

#include <QHash>
#include <QList>
#include <QString>

namespace engine {
class Database;
}

// Matching the species names of an imported file against the reference list (BIRDS.XXX).
namespace exchange {

// How a name of the file was matched.
enum class MatchKind {
    Alias,      // the user chose the species for this name before (remembered in the settings)
    English,    // the English name of a reference species, letter case ignored
    Latin,      // the Latin binomial, once forms in (...) or [...] and a third word are removed
    NotSpecies, // "sp.", a slash or a hybrid: kept as given and flagged, never matched by itself
    Unmatched,  // nothing found; `suggestion` may hold a species whose normalised English name agrees
};

struct NameMatch {
    MatchKind kind = MatchKind::Unmatched;
    species::Species species;    // the reference species, for Alias, English and Latin
    species::Species suggestion; // for Unmatched: a likely species the user may confirm (else empty)
    bool matched() const { return kind == MatchKind::Alias || kind == MatchKind::English || kind == MatchKind::Latin; }
};

// "Columba livia (Feral Pigeon)" -> "columba livia"; "Motacilla flava thunbergi" -> "motacilla flava".
QString latinBinomial(const QString& latin);
// The English name compared loosely: case, hyphens, blanks and apostrophes ignored, "grey" read as
// "gray". Only ever a suggestion.
QString normalisedEnglish(const QString& english);
// True for what is not one species: "swift sp.", "Egretta/Ardea sp.", "Muscovy Duck x Mallard (hybrid)".
bool isNotSpecies(const QString& english, const QString& latin);

class SpeciesMatcher {
public:
    explicit SpeciesMatcher(const QList<species::Species>& reference = {});
    // Reads the reference list from the open reference file.
    static SpeciesMatcher fromReferenceFile(engine::Database& reference);

    // `aliasLatin`: the Latin name of the species the user chose for this name before (empty when
    // none). An alias naming a species no longer in the list is passed over.
    NameMatch match(const QString& english, const QString& latin, const QString& aliasLatin = QString()) const;
    // The reference species with this Latin name (letter case ignored), if any.
    const species::Species* byLatin(const QString& latin) const;
    int size() const { return int(m_species.size()); }

private:
    void makeLatinKeys() const;
    void makeNormalisedKeys() const;

    QList<species::Species> m_species;
    QHash<QString, int> m_english; // lower-case English name
    // Made when first needed: most names of a file match by their English name.
    mutable QHash<QString, int> m_latin;      // lower-case Latin name as stored
    mutable QHash<QString, int> m_binomial;   // latinBinomial
    mutable QHash<QString, int> m_normalised; // normalisedEnglish
    mutable bool m_latinMade = false;
    mutable bool m_normalisedMade = false;
};

} // namespace exchange
