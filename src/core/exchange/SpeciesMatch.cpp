#include "SpeciesMatch.h"

#include "core/engine/Database.h"
#include "core/engine/Recordset.h"

#include <QRegularExpression>

namespace exchange {

QString latinBinomial(const QString& latin)
{
    static const QRegularExpression groups(QStringLiteral("\\([^)]*\\)|\\[[^\\]]*\\]"));
    QString text = latin;
    text.remove(groups);
    const QStringList words = text.simplified().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.mid(0, 2).join(QLatin1Char(' '));
}

QString normalisedEnglish(const QString& english)
{
    QString text = english.toLower();
    static const QRegularExpression grey(QStringLiteral("\\bgrey"));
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

SpeciesMatcher::SpeciesMatcher(const QList<species::Species>& reference) : m_species(reference)
{
    for (int i = 0; i < m_species.size(); ++i) {
        const species::Species& s = m_species[i];
        m_english.insert(s.english.toLower(), i); // the last of repeated names wins; see below
        m_latin.insert(s.latin.toLower(), i);
        const QString binomial = latinBinomial(s.latin);
        if (!m_binomial.contains(binomial))
            m_binomial.insert(binomial, i);
        const QString normal = normalisedEnglish(s.english);
        if (!m_normalised.contains(normal))
            m_normalised.insert(normal, i);
    }
    // An English name borne by more than one species is no key: which one was meant is unknown.
    QHash<QString, int> seen;
    for (const species::Species& s : m_species)
        ++seen[s.english.toLower()];
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > 1)
            m_english.remove(it.key());
}

SpeciesMatcher SpeciesMatcher::fromReferenceFile(engine::Database& reference)
{
    QList<species::Species> list;
    auto rs = reference.OpenRecordset(QStringLiteral("select ENGLISH, LATIN from BIRDS ORDER BY RECNO"));
    if (rs->RecordCount() > 0)
        rs->MoveFirst();
    while (!rs->Eof()) {
        list.append({rs->Fields(0).toText(), rs->Fields(1).toText()});
        rs->MoveNext();
    }
    return SpeciesMatcher(list);
}

const species::Species* SpeciesMatcher::byLatin(const QString& latin) const
{
    const auto it = m_latin.constFind(latin.trimmed().toLower());
    return it == m_latin.cend() ? nullptr : &m_species[it.value()];
}

NameMatch SpeciesMatcher::match(const QString& english, const QString& latin, const QString& aliasLatin) const
{
    NameMatch result;
    if (!aliasLatin.isEmpty()) {
        if (const species::Species* s = byLatin(aliasLatin)) {
            result.kind = MatchKind::Alias;
            result.species = *s;
            return result;
        }
    }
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
    if (binomial.contains(QLatin1Char(' '))) {
        const auto it = m_binomial.constFind(binomial);
        if (it != m_binomial.cend()) {
            result.kind = MatchKind::Latin;
            result.species = m_species[it.value()];
            return result;
        }
    }
    const QString normal = normalisedEnglish(english);
    if (!normal.isEmpty()) {
        const auto it = m_normalised.constFind(normal);
        if (it != m_normalised.cend())
            result.suggestion = m_species[it.value()];
    }
    return result;
}

} // namespace exchange
