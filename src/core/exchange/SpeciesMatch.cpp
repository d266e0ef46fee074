/*
 * Matches the English and Latin bird names of a file against a reference list of species. The
 * matcher keeps the list and maps keys to indexes into it: the English keys are built in the
 * constructor, and the full Latin, binomial and normalised English keys are built on first need,
 * so const methods fill members that must be mutable. match() tries a remembered alias first, then
 * sets aside names that are no species, then tries the exact English name, then the Latin
 * binomial. Only when none of these hits does it look for a suggestion by normalised English.
 */
#include "SpeciesMatch.h"

#include "core/engine/Database.h"
#include "core/engine/Recordset.h"

#include <QRegularExpression>
#include <QSet>

namespace exchange {

QString latinBinomial(const QString& latin)
{
    // Every "(...)" and "[...]" group is removed. The contains() test spares names without one the
    // regular expression run.
    static const QRegularExpression groups(QStringLiteral("\\([^)]*\\)|\\[[^\\]]*\\]"));
    QString text = latin;
    if (text.contains(QLatin1Char('(')) || text.contains(QLatin1Char('[')))
        text.remove(groups);
    // The first two words, lower case: read in place, as every name of the reference list and of
    // each file passes here.
    QString out;
    out.reserve(text.size());
    int words = 0;
    bool inWord = false;
    for (const QChar c : std::as_const(text)) {
        if (c.isSpace()) {
            inWord = false;
            continue;
        }
        // A third word ends the scan, and a space goes in only before the second word: "Passer
        // Domesticus domesticus" gives "passer domesticus", and a one-word name gives no space,
        // which match() relies on.
        if (!inWord) {
            if (++words > 2)
                break;
            if (words == 2)
                out += QLatin1Char(' ');
            inWord = true;
        }
        out += c.toLower();
    }
    return out;
}

QString normalisedEnglish(const QString& english)
{
    QString text = english.toLower();
    // Only "grey" at the start of a word becomes "gray", and then only letters and digits are
    // kept: "Grey-headed Woodpecker" gives "grayheadedwoodpecker".
    static const QRegularExpression grey(QStringLiteral("\\bgrey"));
    if (text.contains(QLatin1String("grey")))
        text.replace(grey, QStringLiteral("gray"));
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            out += c;
    }
    return out;
}

bool isNotSpecies(const QString& english, const QString& latin)
{
    // A trailing "sp", "sp.", "spp" or "spp." standing alone or after a space, as in "Larus sp.",
    // or the word "hybrid", or a lone "x" or "×" between spaces, marks a name that is no species;
    // so does a slash.
    static const QRegularExpression spuh(QStringLiteral("(^|\\s)spp?\\.?$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hybrid(QStringLiteral("\\bhybrid\\b|\\s[x\u00d7]\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Either name alone is enough to mark the pair, and an empty name is skipped.
    for (const QString& name : {english.trimmed(), latin.trimmed()}) {
        if (name.isEmpty())
            continue;
        if (name.contains(QLatin1Char('/')) || spuh.match(name).hasMatch() || hybrid.match(name).hasMatch())
            return true;
    }
    return false;
}

SpeciesMatcher::SpeciesMatcher(const QList<species::Species>& reference) : m_species(reference)
{
    // Only the English names are needed for every name of a file; the other keys are made the first
    // time a name is not matched by them (see latinKeys(), normalisedKeys()).
    // An English name borne by more than one species is no key: which one was meant is unknown.
    QSet<QString> repeated;
    m_english.reserve(m_species.size());
    for (int i = 0; i < m_species.size(); ++i) {
        const QString english = m_species[i].english.toLower();
        if (m_english.contains(english))
            repeated.insert(english);
        else
            m_english.insert(english, i);
    }
    // The names are removed after the loop and not on sight, so that a third species bearing the
    // same name does not put it back.
    for (const QString& english : std::as_const(repeated))
        m_english.remove(english);
}

void SpeciesMatcher::makeLatinKeys() const
{
    if (m_latinMade)
        return;
    m_latin.reserve(m_species.size());
    m_binomial.reserve(m_species.size());
    for (int i = 0; i < m_species.size(); ++i) {
        const species::Species& s = m_species[i];
        // When a full Latin name is held twice the later index wins, because insert replaces the
        // value. The binomial and normalised keys keep the first one.
        m_latin.insert(s.latin.toLower(), i);
        const QString binomial = latinBinomial(s.latin);
        if (!m_binomial.contains(binomial))
            m_binomial.insert(binomial, i);
    }
    m_latinMade = true;
}

void SpeciesMatcher::makeNormalisedKeys() const
{
    if (m_normalisedMade)
        return;
    m_normalised.reserve(m_species.size());
    for (int i = 0; i < m_species.size(); ++i) {
        const QString normal = normalisedEnglish(m_species[i].english);
        if (!m_normalised.contains(normal))
            m_normalised.insert(normal, i);
    }
    m_normalisedMade = true;
}

SpeciesMatcher SpeciesMatcher::fromReferenceFile(engine::Database& reference)
{
    QList<species::Species> list;
    // RECNO order keeps the indexes in the reference file's order, so each key that keeps its
    // first species keeps the lowest RECNO.
    reference.forEachSqliteRow(QStringLiteral("SELECT ENGLISH, LATIN FROM BIRDS ORDER BY RECNO"), {},
                               [&list](const QList<engine::Value>& values) {
                                   list.append({values.at(0).toText(), values.at(1).toText()});
                                   return true;
                               });
    return SpeciesMatcher(list);
}

const species::Species* SpeciesMatcher::byLatin(const QString& latin) const
{
    makeLatinKeys();
    // An alias is looked up by the full Latin name, trimmed and in lower case, and not by its
    // binomial.
    const auto it = m_latin.constFind(latin.trimmed().toLower());
    return it == m_latin.cend() ? nullptr : &m_species[it.value()];
}

NameMatch SpeciesMatcher::match(const QString& english, const QString& latin, const QString& aliasLatin) const
{
    NameMatch result;
    // An alias that names no species of the list does not fail the name: matching goes on as if
    // there were none.
    if (!aliasLatin.isEmpty()) {
        if (const species::Species* s = byLatin(aliasLatin)) {
            result.kind = MatchKind::Alias;
            result.species = *s;
            return result;
        }
    }
    // The test for names that are no species comes before the English lookup, so a slash or hybrid
    // name is never matched, even when the list holds it.
    if (isNotSpecies(english, latin)) {
        result.kind = MatchKind::NotSpecies;
        return result;
    }
    if (!english.trimmed().isEmpty()) {
        const auto it = m_english.constFind(english.trimmed().toLower());
        if (it != m_english.cend()) {
            result.kind = MatchKind::English;
            result.species = m_species[it.value()];
            return result;
        }
    }
    const QString binomial = latinBinomial(latin);
    // Only a name of two words or more is looked up: a genus alone, such as "Larus", is not.
    if (binomial.contains(QLatin1Char(' '))) {
        makeLatinKeys();
        const auto it = m_binomial.constFind(binomial);
        if (it != m_binomial.cend()) {
            result.kind = MatchKind::Latin;
            result.species = m_species[it.value()];
            return result;
        }
    }
    // Only a suggestion is set here, and the kind stays the default. For example, "Grey Heron"
    // misses the exact key "gray heron" but normalises to "grayheron", so a listed "Gray Heron" is
    // suggested.
    const QString normal = normalisedEnglish(english);
    if (!normal.isEmpty()) {
        makeNormalisedKeys();
        const auto it = m_normalised.constFind(normal);
        if (it != m_normalised.cend())
            result.suggestion = m_species[it.value()];
    }
    return result;
}

} // namespace exchange
