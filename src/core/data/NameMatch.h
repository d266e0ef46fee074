#pragma once

#include "SpeciesList.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace engine {
class Database;
}

// Matching a name pair (English, Latin) from elsewhere against the reference list (BIRDS.XXX): the
// rows of a file being imported, and the names of bird records kept with an earlier list (Update
// Species Names). One piece for both, so a name finds the same species in each.
namespace species {

// How a name was matched, in the order the ways are tried.
enum class MatchKind {
    Latin,      // the scientific name as it stands (letter case ignored), or for one species its binomial,
                // once forms in (...) or [...] and a third word are removed
    English,    // the English name of a reference entry, letter case ignored
    Alias,      // the user chose the species for this name before (remembered in the settings)
    NotSpecies, // "sp.", a slash or a hybrid the list does not hold: kept as given and flagged
    Unmatched,  // nothing found; `suggestion` may hold a species whose normalised English name agrees
};

struct NameMatch {
    MatchKind kind = MatchKind::Unmatched;
    Species species;    // the reference entry, for Latin, English and Alias
    Species suggestion; // for Unmatched: a likely species the user may confirm (else empty)
    bool matched() const { return kind == MatchKind::Alias || kind == MatchKind::English || kind == MatchKind::Latin; }
};

// The current name proposed for a name pair of an earlier list, and how it was found.
enum class ProposalKind {
    SameLatin,   // the current list has the same scientific name (or binomial)
    GenusMove,   // the same species epithet under another genus ("Charadrius dubius" -> "Thinornis dubius")
    SameEnglish, // the same English name (letter case, hyphens, "grey"/"gray" aside)
    None,        // nothing likely: the record keeps its name unless the user picks another
};

struct Proposal {
    ProposalKind kind = ProposalKind::None;
    Species species;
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
    explicit SpeciesMatcher(const QList<Species>& reference = {});
    // Reads the reference list from the open reference file.
    static SpeciesMatcher fromReferenceFile(engine::Database& reference);

    // Tries the scientific name first, then the English name, then `aliasLatin`: the Latin name of
    // the species the user chose for this name before (empty when none; an alias naming a species no
    // longer in the list is passed over). A binomial never matches a name that is not one species.
    NameMatch match(const QString& english, const QString& latin, const QString& aliasLatin = QString()) const;
    // The reference entry with this Latin name (letter case ignored), if any.
    const Species* byLatin(const QString& latin) const;
    // True when the list holds exactly this pair (letter case and surrounding blanks ignored).
    bool contains(const QString& english, const QString& latin) const;
    // The current name for a pair of an earlier list that the list does not hold (see ProposalKind).
    Proposal propose(const QString& english, const QString& latin) const;
    int size() const { return int(m_species.size()); }

private:
    void makeLatinKeys() const;
    void makeNormalisedKeys() const;
    void makeEpithetKeys() const;
    const Species* byEnglish(const QString& english) const;

    QList<Species> m_species;
    QHash<QString, int> m_english; // lower-case English name
    // Made when first needed.
    mutable QHash<QString, int> m_latin;           // lower-case Latin name as stored
    mutable QHash<QString, int> m_binomial;        // latinBinomial, of species only
    mutable QHash<QString, int> m_normalised;      // normalisedEnglish
    mutable QHash<QString, QList<int>> m_epithets; // a species' epithet stem
    mutable QSet<QString> m_pairs;                 // lower-case English and Latin
    mutable bool m_latinMade = false;
    mutable bool m_normalisedMade = false;
    mutable bool m_epithetsMade = false;
};

} // namespace species
