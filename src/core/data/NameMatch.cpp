#include "NameMatch.h"

#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "core/engine/Value.h"

#include <QRegularExpression>
#include <QSet>

#include <cstring>

namespace species {

QString latinBinomial(const QString& latin)
{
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
    static const QRegularExpression spuh(QStringLiteral("(^|\\s)spp?\\.?$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hybrid(QStringLiteral("\\bhybrid\\b|\\s[x\u00d7]\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : {english.trimmed(), latin.trimmed()}) {
        if (name.isEmpty())
            continue;
        if (name.contains(QLatin1Char('/')) || spuh.match(name).hasMatch() || hybrid.match(name).hasMatch())
            return true;
    }
    return false;
}

SpeciesMatcher::SpeciesMatcher(const QList<Species>& reference) : m_species(reference)
{
    // The English names are made at once; the other keys the first time they are needed.
    // An English name borne by more than one entry is no key: which one was meant is unknown.
    QSet<QString> repeated;
    m_english.reserve(m_species.size());
    for (int i = 0; i < m_species.size(); ++i) {
        const QString english = m_species[i].english.trimmed().toLower();
        if (m_english.contains(english))
            repeated.insert(english);
        else
            m_english.insert(english, i);
    }
    for (const QString& english : std::as_const(repeated))
        m_english.remove(english);
}

namespace {

// An entry the binomial and the epithet may stand for: a species, or an entry of a list without the
// taxonomy's categories that is not plainly something else.
bool isOneSpecies(const Species& s)
{
    return s.taxon.category.isEmpty() ? !isNotSpecies(s.english, s.latin)
                                      : s.taxon.category == QLatin1String("species");
}

// True when the first two words of a scientific name name one species: not a hybrid or intergrade
// ("Anas platyrhynchos x diazi"), a slash between species or genera, or a spuh. A slash between
// subspecies ("Crypturellus obsoletus cerviniventris/knoxi") leaves the species.
bool binomialIsOneSpecies(const QString& latin, const QString& binomial)
{
    static const QRegularExpression hybrid(QStringLiteral("\\bhybrid\\b|\\s[x\u00d7]\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    return binomial.contains(QLatin1Char(' ')) && !binomial.contains(QLatin1Char('/'))
           && !binomial.endsWith(QLatin1String(" sp.")) && !binomial.endsWith(QLatin1String(" spp."))
           && !hybrid.match(latin).hasMatch();
}

// The epithet of a binomial without its Latin ending, which follows the gender of the genus
// ("Thinornis dubius", "Anthus ruficollis" -> "dubi", "ruficoll"); empty for a short or odd one.
QString epithetStem(const QString& binomial)
{
    const qsizetype blank = binomial.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return QString();
    QString epithet = binomial.mid(blank + 1);
    for (const char* ending : {"us", "um", "a", "is", "e"}) {
        if (epithet.endsWith(QLatin1String(ending))) {
            epithet.chop(qsizetype(std::strlen(ending)));
            break;
        }
    }
    return epithet.size() >= 3 ? epithet : QString();
}

} // namespace

void SpeciesMatcher::makeLatinKeys() const
{
    if (m_latinMade)
        return;
    m_latin.reserve(m_species.size());
    m_binomial.reserve(m_species.size());
    for (int i = 0; i < m_species.size(); ++i) {
        const Species& s = m_species[i];
        const QString latin = s.latin.simplified().toLower();
        if (!m_latin.contains(latin))
            m_latin.insert(latin, i);
        if (!isOneSpecies(s))
            continue;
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

void SpeciesMatcher::makeEpithetKeys() const
{
    if (m_epithetsMade)
        return;
    for (int i = 0; i < m_species.size(); ++i) {
        const Species& s = m_species[i];
        m_pairs.insert(s.english.trimmed().toLower() + QLatin1Char('\n') + s.latin.simplified().toLower());
        if (!isOneSpecies(s))
            continue;
        const QString stem = epithetStem(latinBinomial(s.latin));
        if (!stem.isEmpty())
            m_epithets[stem].append(i);
    }
    m_epithetsMade = true;
}

SpeciesMatcher SpeciesMatcher::fromReferenceFile(engine::Database& reference)
{
    QList<Species> list;
    reference.ForEachRow(QStringLiteral("select * from BIRDS ORDER BY RECNO"), {},
                         [&list](const QList<engine::Value>& values) {
                             // RECNO, ENGLISH, LATIN, then the taxonomy's columns where the file has them.
                             Species s(values.value(1).toText(), values.value(2).toText());
                             if (values.size() > 4)
                                 s.taxon.category = values.at(4).toText();
                             list.append(std::move(s));
                             return true;
                         });
    return SpeciesMatcher(list);
}

const Species* SpeciesMatcher::byLatin(const QString& latin) const
{
    makeLatinKeys();
    const auto it = m_latin.constFind(latin.simplified().toLower());
    return it == m_latin.cend() ? nullptr : &m_species[it.value()];
}

const Species* SpeciesMatcher::byEnglish(const QString& english) const
{
    const auto it = m_english.constFind(english.trimmed().toLower());
    return it == m_english.cend() ? nullptr : &m_species[it.value()];
}

bool SpeciesMatcher::contains(const QString& english, const QString& latin) const
{
    makeEpithetKeys();
    return m_pairs.contains(english.trimmed().toLower() + QLatin1Char('\n') + latin.simplified().toLower());
}

NameMatch SpeciesMatcher::match(const QString& english, const QString& latin, const QString& aliasLatin) const
{
    NameMatch result;
    const auto found = [&result](MatchKind kind, const Species& s) {
        result.kind = kind;
        result.species = s;
        return result;
    };
    const bool notSpecies = isNotSpecies(english, latin);
    if (!latin.trimmed().isEmpty()) {
        if (const Species* s = byLatin(latin))
            return found(MatchKind::Latin, *s);
        const QString binomial = latinBinomial(latin);
        if (binomialIsOneSpecies(latin, binomial)) {
            const auto it = m_binomial.constFind(binomial);
            if (it != m_binomial.cend())
                return found(MatchKind::Latin, m_species[it.value()]);
        }
    }
    if (const Species* s = byEnglish(english))
        return found(MatchKind::English, *s);
    if (!aliasLatin.isEmpty()) {
        if (const Species* s = byLatin(aliasLatin))
            return found(MatchKind::Alias, *s);
    }
    if (notSpecies) {
        result.kind = MatchKind::NotSpecies;
        return result;
    }
    const QString normal = normalisedEnglish(english);
    if (!normal.isEmpty()) {
        makeNormalisedKeys();
        const auto it = m_normalised.constFind(normal);
        if (it != m_normalised.cend())
            result.suggestion = m_species[it.value()];
    }
    return result;
}

Proposal SpeciesMatcher::propose(const QString& english, const QString& latin) const
{
    Proposal result;
    const auto found = [&result](ProposalKind kind, const Species& s) {
        result.kind = kind;
        result.species = s;
        return result;
    };
    const bool notSpecies = isNotSpecies(english, latin);
    const QString binomial = latinBinomial(latin);
    if (!latin.trimmed().isEmpty()) {
        if (const Species* s = byLatin(latin))
            return found(ProposalKind::SameLatin, *s);
        if (binomialIsOneSpecies(latin, binomial)) {
            const auto it = m_binomial.constFind(binomial);
            if (it != m_binomial.cend())
                return found(ProposalKind::SameLatin, m_species[it.value()]);
        }
    }
    makeNormalisedKeys();
    const QString normal = normalisedEnglish(english);
    // A genus move keeps the epithet (its ending may follow the new genus): of the species that
    // bear it, the one with the same English name, else the only one.
    if (!notSpecies) {
        makeEpithetKeys();
        const QList<int> bearers = m_epithets.value(epithetStem(binomial));
        const Species* only = bearers.size() == 1 ? &m_species[bearers.first()] : nullptr;
        for (int i : bearers) {
            if (!normal.isEmpty() && normalisedEnglish(m_species[i].english) == normal)
                only = &m_species[i];
        }
        if (only)
            return found(ProposalKind::GenusMove, *only);
    }
    if (const Species* s = byEnglish(english))
        return found(ProposalKind::SameEnglish, *s);
    if (!normal.isEmpty()) {
        const auto it = m_normalised.constFind(normal);
        if (it != m_normalised.cend())
            return found(ProposalKind::SameEnglish, m_species[it.value()]);
    }
    return result;
}

} // namespace species
