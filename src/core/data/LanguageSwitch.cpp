/*
 * Guesses which language a species list is written in, and rebuilds it in another language while
 * carrying over the user's edits. languageOf scores each language by how many of the list's names
 * it would produce. switchLanguage rebuilds the untouched list of the old language, compares it
 * with the list in use for each Latin name to find the edits, and applies them to the new list or
 * reports why it cannot. The rest reads a reference list from its database and replaces the file
 * while keeping a backup of the old one.
 */
#include "LanguageSwitch.h"

#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/Recordset.h"
#include "core/engine/Sentences.h"
#include "core/engine/Value.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace species {

namespace {

QString latinKey(const QString& latin)
{
    return fitName(latin).toCaseFolded();
}

// The dataset's entries by Latin name.
class LatinIndex {
public:
    explicit LatinIndex(const Dataset& dataset)
    {
        for (const Dataset::Entry& entry : dataset.entries) {
            // Entries without a Latin name are left out, so no row ever matches them.
            if (!entry.latin.isEmpty())
                m_entries[latinKey(entry.latin)].append(&entry);
        }
    }

    QList<const Dataset::Entry*> entries(const QString& key) const { return m_entries.value(key); }

    bool hasName(const QString& key, const QString& language) const
    {
        const auto found = m_entries.constFind(key);
        if (found == m_entries.cend())
            return false;
        return std::any_of(found->cbegin(), found->cend(),
                           [&language](const Dataset::Entry* entry) { return !entry->name(language).isEmpty(); });
    }

    // The language a species' name comes from in the list of `language`.
    QString source(const QString& key, const QString& language) const
    {
        // A species with no entry named in the language counts as English-named in that language's
        // list.
        return hasName(key, language) ? language : kEnglish;
    }

private:
    QHash<QString, QList<const Dataset::Entry*>> m_entries;
};

// The names of a list by Latin name, in the order of the Latin names.
QMap<QString, QList<Species>> byLatin(const QList<Species>& list)
{
    // QMap keeps its keys sorted, so the groups come in the order of their case-folded Latin
    // names.
    QMap<QString, QList<Species>> groups;
    for (const Species& s : list)
        groups[latinKey(s.latin)].append(s);
    return groups;
}

QStringList sortedNames(const QList<Species>& group)
{
    QStringList names;
    for (const Species& s : group)
        names.append(s.english);
    // Sorted so that two groups compare equal whatever the order of their entries.
    names.sort();
    return names;
}

QString quotedNames(const QList<Species>& group)
{
    QStringList names;
    for (const Species& s : group)
        names.append(QLatin1Char('"') + s.english + QLatin1Char('"'));
    return names.join(QStringLiteral(" / "));
}

} // namespace

QString languageOf(const Dataset& dataset, const QList<Species>& current)
{
    const LatinIndex index(dataset);
    QHash<QString, int> direct;     // entries named in the language
    QHash<QString, int> englishToo; // entries named in English that have a name in the language
    int english = 0;                // entries named in English
    QSet<QString> codes;
    for (const Species& row : current) {
        const QList<const Dataset::Entry*> entries = index.entries(latinKey(row.latin));
        bool isEnglish = false;
        for (const Dataset::Entry* entry : entries)
            isEnglish = isEnglish || fitName(entry->name(kEnglish)) == row.english;
        QSet<QString> named;
        QSet<QString> alsoNamed;
        for (const Dataset::Entry* entry : entries) {
            for (const auto& [code, name] : entry->names) {
                codes.insert(code);
                if (fitName(name) == row.english)
                    named.insert(code);
                // For an English row, every language that has its own name for the species: a list
                // in that language would not show the English name here.
                if (isEnglish && !name.isEmpty())
                    alsoNamed.insert(code);
            }
        }
        english += int(isEnglish);
        for (const QString& code : named)
            ++direct[code];
        for (const QString& code : alsoNamed)
            ++englishToo[code];
    }

    QString best;
    int bestScore = -1;
    QStringList ordered(codes.cbegin(), codes.cend());
    ordered.sort();
    ordered.removeOne(kEnglish);
    ordered.prepend(kEnglish); // English wins a tie
    for (const QString& code : ordered) {
        // Another language also gets the English rows it would itself leave in English. Example:
        // 10 rows, 6 matching French names and 4 English rows, 1 of which has a French name, give
        // French 6 + 4 − 1 = 9.
        const int score = code == kEnglish ? direct.value(code) : direct.value(code) + english - englishToo.value(code);
        // Strictly greater, so the first code in the order wins a tie: English, then the codes
        // sorted by name.
        if (score > bestScore) {
            best = code;
            bestScore = score;
        }
    }
    // At least half the rows must fit: with 10 rows a score of 5 passes and 4 gives an empty
    // result.
    if (current.isEmpty() || 2 * qint64(bestScore) < current.size())
        return QString();
    return best;
}

LanguageSwitch switchLanguage(const Dataset& dataset, const QList<Species>& current, const QString& language)
{
    LanguageSwitch result;
    result.language = language;
    // A list of the taxonomy stays in the order it is in: taxonomic, or sorted by name.
    const ListOrder order = current.isEmpty() ? ListOrder::Taxonomic : orderOf(current);
    const SpeciesList fresh = buildList(dataset, language, order);
    result.fallbacks = fresh.fallbacks;
    result.oldLanguage = languageOf(dataset, current);
    // With no language found, the edits cannot be told apart from the list, so the new list is
    // used as it is.
    if (result.oldLanguage.isEmpty()) {
        result.species = fresh.species;
        if (!current.isEmpty())
            result.notCarried.append(
                QStringLiteral("The list in use (%1) fits no language of the species data, so none of its "
                               "entries were carried over.")
                    .arg(sentences::counted(current.size(), QStringLiteral("entry"), QStringLiteral("entries"))));
        return result;
    }

    const LatinIndex index(dataset);
    // The old language's list as built from the data; every difference between it and the list in
    // use is an edit by the user.
    const QMap<QString, QList<Species>> before = byLatin(buildList(dataset, result.oldLanguage, order).species);
    const QMap<QString, QList<Species>> edited = byLatin(current);
    const QMap<QString, QList<Species>> after = byLatin(fresh.species);

    // Latin names of the old list and the edited list, sorted and each kept once; names only in
    // the new list need no check, since they come in through the fresh list.
    QStringList keys = before.keys() + edited.keys();
    keys.sort();
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    QSet<QString> replaced; // Latin names whose entries of the new list give way to the user's
    QList<Species> usersEntries;
    for (const QString& key : keys) {
        const QList<Species> was = before.value(key);
        const QList<Species> is = edited.value(key);
        // An unchanged group keeps the fresh entries of the new language.
        if (sortedNames(was) == sortedNames(is))
            continue;
        const QList<Species> willBe = after.value(key);
        // Marking the name as replaced drops the fresh entries too, and no user entry takes their
        // place.
        if (is.isEmpty()) {
            // Deleted by the user.
            replaced.insert(key);
            ++result.carried;
        } else if (was.isEmpty() && !willBe.isEmpty() && sortedNames(willBe) != sortedNames(is)) {
            result.notCarried.append(QStringLiteral("%1 (%2), which was added, is in the new list as %3.")
                                         .arg(quotedNames(is), is.first().latin, quotedNames(willBe)));
        } else if (!was.isEmpty() && !willBe.isEmpty()
                   && index.source(key, result.oldLanguage) != index.source(key, language)) {
            result.notCarried.append(
                QStringLiteral("%1 (%2) was changed to %3; the new list names it %4.")
                    .arg(quotedNames(was), is.first().latin, quotedNames(is), quotedNames(willBe)));
        } else {
            replaced.insert(key);
            usersEntries += is;
            ++result.carried;
        }
    }

    // The fresh list without the replaced Latin names, then the user's entries, then one sort that
    // puts them in place.
    for (const Species& s : fresh.species) {
        if (!replaced.contains(latinKey(s.latin)))
            result.species.append(s);
    }
    result.species += usersEntries;
    sortList(result.species, dataset.taxonomic ? order : ListOrder::Alphabetic, language);
    return result;
}

QList<Species> readReferenceList(engine::Database& reference)
{
    QList<Species> rows;
    // A list written by other tools may hold only ENGLISH and LATIN; the taxonomy's columns are read
    // where they are.
    QStringList names;
    reference.ForEachRow(
        QStringLiteral("select * from BIRDS order by RECNO"), {},
        [&rows, &names](const QList<engine::Value>& values) {
            // Looks a column up by name in `names`, ignoring case; a column the file lacks gives
            // empty text, so TAXON_ORDER then becomes 0.
            const auto text = [&names, &values](const char* column) {
                for (qsizetype at = 0; at < names.size() && at < values.size(); ++at) {
                    if (names.at(at).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                        return values.at(at).toText();
                }
                return QString();
            };
            Species s{text("ENGLISH"), text("LATIN"), {}};
            s.taxon.code = text("CODE");
            s.taxon.category = text("CATEGORY");
            s.taxon.taxonOrder = text("TAXON_ORDER").toInt();
            s.taxon.reportAs = text("REPORT_AS");
            s.taxon.order = text("ORDER");
            s.taxon.family = text("FAMILY");
            rows.append(std::move(s));
            return true;
        },
        &names);
    return rows;
}

QList<Species> readReferenceFile(const QString& path)
{
    auto db = engine::OpenDatabase(path, engine::FileKind::ReferenceFile);
    QList<Species> rows = readReferenceList(*db);
    db->Close();
    return rows;
}

void replaceReferenceFile(const QList<Species>& species, const QString& path, const QString& backupPath)
{
    // With no list in use there is nothing to keep, so the new list is written directly.
    if (!QFile::exists(path)) {
        writeReferenceFile(species, path);
        return;
    }
    // The copy stands under a passing name until the new list is in place, so a failure leaves
    // both the list in use and the older backup as they were.
    const QString copy = backupPath + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a copy left over from an earlier attempt is removed
    // first.
    QFile::remove(copy);
    QFile old(path);
    if (!old.copy(copy))
        throw std::runtime_error(QStringLiteral("Could not keep a copy of %1 as %2: %3.")
                                     .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backupPath),
                                          sentences::deviceFailure(old))
                                     .toStdString());
    try {
        writeReferenceFile(species, path);
    } catch (...) {
        // The partial copy is removed and the earlier backup stays as it was.
        QFile::remove(copy);
        throw;
    }
    // QFile::rename does not overwrite either, so the older backup is removed just before the copy
    // takes its name; if the rename fails, the copy stays under its passing name, which the
    // message gives.
    QFile::remove(backupPath);
    if (!QFile::rename(copy, backupPath))
        throw std::runtime_error(QStringLiteral("The new list is in place, but the old one could not be kept as %1; "
                                                "it is in %2.")
                                     .arg(QDir::toNativeSeparators(backupPath), QDir::toNativeSeparators(copy))
                                     .toStdString());
}

} // namespace species
