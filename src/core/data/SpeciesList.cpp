#include "SpeciesList.h"

#include "Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/Sentences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace species {

namespace {

[[noreturn]] void failWith(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

QString cleanName(const QString& raw)
{
    // The names come from wiki pages and carry some of their markup: HTML tags, or an opening one
    // left unclosed at the end ("Name <!--"); link brackets with a language prefix
    // ("[[:en:Japanese Wagtail", "Ground-Dove]]"); '' around italics; a stray comma at the end.
    static const QRegularExpression tags(QStringLiteral("<[^>]*(>|$)"));
    static const QRegularExpression links(QStringLiteral("\\[\\[(:[A-Za-z-]+:)?|\\]\\]"));
    static const QRegularExpression emphasis(QStringLiteral("'{2,}"));
    static const QRegularExpression trailing(QStringLiteral("[,;]+$"));
    QString name = raw;
    // Most names carry no markup: the patterns run only where one of their characters stands.
    if (name.contains(QLatin1Char('<')))
        name.remove(tags);
    if (name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']')))
        name.remove(links);
    if (name.contains(QLatin1String("''")))
        name.remove(emphasis);
    name = name.simplified();
    if (name.endsWith(QLatin1Char(',')) || name.endsWith(QLatin1Char(';')))
        name.remove(trailing);
    return name.trimmed();
}

QString fitName(const QString& name, bool* wasCut)
{
    const QList<uint> characters = name.toUcs4();
    const bool cut = characters.size() > kNameSize;
    if (wasCut)
        *wasCut = cut;
    if (!cut)
        return name;
    const QList<uint> kept = characters.first(kNameSize);
    // A cut that ends on a blank would leave it trailing.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size()).trimmed();
}

QString Dataset::Entry::name(const QString& language) const
{
    for (const auto& [code, name] : names) {
        if (code == language)
            return name;
    }
    return QString();
}

QCollator collatorFor(const QString& language)
{
    QLocale locale(language);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        locale = QLocale(QLocale::English);
    return QCollator(locale);
}

SpeciesOrder::SpeciesOrder(const QString& language) : m_collator(collatorFor(language)) {}

bool SpeciesOrder::operator()(const Species& a, const Species& b) const
{
    if (int c = m_collator.compare(a.english, b.english))
        return c < 0;
    if (int c = a.latin.compare(b.latin, Qt::CaseInsensitive))
        return c < 0;
    if (int c = a.english.compare(b.english, Qt::CaseSensitive))
        return c < 0;
    return a.latin.compare(b.latin, Qt::CaseSensitive) < 0;
}

Dataset readDataset(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        failWith(QStringLiteral("The species folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        failWith(QStringLiteral("The species folder %1 holds no JSON files.").arg(QDir::toNativeSeparators(folder)));

    Dataset dataset;
    const QString langKey = QStringLiteral("lang");
    const QString nameKey = QStringLiteral("name");
    for (const QString& file : files) {
        const QString path = dir.filePath(file);
        QFile input(path);
        if (!input.open(QIODevice::ReadOnly))
            failWith(QStringLiteral("Could not read %1: %2.")
                         .arg(QDir::toNativeSeparators(path), sentences::deviceFailure(input)));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            failWith(QStringLiteral("%1 is not valid JSON: %2 at offset %3.")
                         .arg(QDir::toNativeSeparators(path), error.errorString())
                         .arg(error.offset));
        if (!document.isArray())
            failWith(QStringLiteral("%1 does not hold a list of species.").arg(QDir::toNativeSeparators(path)));
        ++dataset.files;

        const QJsonArray entries = document.array();
        for (const QJsonValue& value : entries) {
            ++dataset.read;
            const QJsonObject object = value.toObject();
            Dataset::Entry entry;
            entry.latin = cleanName(object.value(QLatin1String("scientific_name")).toString());
            const QJsonArray names = object.value(QLatin1String("common_names")).toArray();
            for (const QJsonValue& name : names) {
                const QJsonObject pair = name.toObject();
                const QString code = pair.value(langKey).toString().trimmed().toLower(); // the data has " pt-br"
                // The first name of a language is its name, even when its markup leaves nothing.
                if (code.isEmpty() || std::any_of(entry.names.cbegin(), entry.names.cend(), [&code](const auto& known) {
                        return known.first == code;
                    }))
                    continue;
                entry.names.append({code, cleanName(pair.value(nameKey).toString())});
            }
            dataset.entries.append(std::move(entry));
        }
    }
    return dataset;
}

namespace {

// The entries of the list in `language`, in the order of reading; with `fallBack`, a species without
// a name in the language comes under its English name.
SpeciesList collect(const Dataset& dataset, const QString& language, bool fallBack)
{
    SpeciesList list;
    list.language = language;
    list.files = dataset.files;
    list.read = dataset.read;
    // The file compares names ignoring letter case, so "Cooper's Hawk" and "cooper's hawk" with the
    // same Latin name are one species.
    QSet<QString> seen;
    // A species named in the language by one of its entries never comes under its English name too.
    QSet<QString> named;
    if (fallBack && language != kEnglish) {
        for (const Dataset::Entry& entry : dataset.entries) {
            if (!entry.name(language).isEmpty())
                named.insert(fitName(entry.latin).toCaseFolded());
        }
    }
    for (const Dataset::Entry& entry : dataset.entries) {
        QString name = entry.name(language);
        bool fallback = false;
        if (name.isEmpty() && fallBack && language != kEnglish
            && !named.contains(fitName(entry.latin).toCaseFolded())) {
            name = entry.name(kEnglish);
            fallback = true;
        }
        if (name.isEmpty() || entry.latin.isEmpty()) {
            ++list.skipped;
            continue;
        }
        bool nameCut = false;
        bool latinCut = false;
        name = fitName(name, &nameCut);
        const QString latin = fitName(entry.latin, &latinCut);
        const QString key = name.toCaseFolded() + QChar(u'\n') + latin.toCaseFolded();
        if (seen.contains(key)) {
            ++list.duplicates;
            continue;
        }
        seen.insert(key);
        list.cut += int(nameCut) + int(latinCut);
        list.fallbacks += int(fallback);
        list.species.append({name, latin, entry.taxon});
    }
    return list;
}

} // namespace

SpeciesList buildList(const Dataset& dataset, const QString& language, ListOrder order)
{
    SpeciesList list = collect(dataset, language, true);
    // The taxonomy's entries are read in its order already.
    if (!dataset.taxonomic || order == ListOrder::Alphabetic)
        sortList(list.species, ListOrder::Alphabetic, language);
    return list;
}

void sortList(QList<Species>& list, ListOrder order, const QString& language)
{
    if (order == ListOrder::Alphabetic) {
        std::stable_sort(list.begin(), list.end(), SpeciesOrder(language));
        return;
    }
    const auto place = [](const Species& s) {
        return s.taxon.taxonOrder > 0 ? s.taxon.taxonOrder : std::numeric_limits<int>::max();
    };
    std::stable_sort(list.begin(), list.end(),
                     [&place](const Species& a, const Species& b) { return place(a) < place(b); });
}

ListOrder orderOf(const QList<Species>& list)
{
    int last = 0;
    bool any = false;
    for (const Species& s : list) {
        if (s.taxon.taxonOrder <= 0)
            continue;
        if (s.taxon.taxonOrder < last)
            return ListOrder::Alphabetic;
        last = s.taxon.taxonOrder;
        any = true;
    }
    return any ? ListOrder::Taxonomic : ListOrder::Alphabetic;
}

SpeciesList readSpeciesFolder(const QString& folder, const QString& language)
{
    return buildList(readDataset(folder), language);
}

QList<LanguageCount> languageCounts(const Dataset& dataset)
{
    // One pass: each language's entries counted once per name and Latin name, as its list has them.
    QHash<QString, int> named;
    QSet<QString> seen;
    for (const Dataset::Entry& entry : dataset.entries) {
        if (entry.latin.isEmpty())
            continue;
        const QString latin = fitName(entry.latin).toCaseFolded();
        for (const auto& [code, name] : entry.names) {
            if (name.isEmpty())
                continue;
            const QString key = code + QChar(u'\n') + fitName(name).toCaseFolded() + QChar(u'\n') + latin;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            ++named[code];
        }
    }
    QList<LanguageCount> counts;
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        counts.append({it.key(), it.value()});
    std::sort(counts.begin(), counts.end(), [](const LanguageCount& a, const LanguageCount& b) {
        return a.named != b.named ? a.named > b.named : a.code < b.code;
    });
    return counts;
}

QString nativeLanguageName(const QString& language)
{
    // The locale data names the language of its default country where that country has a name of
    // its own ("American English", "español de España"): the language alone is meant here.
    if (language == kEnglish)
        return QStringLiteral("English");
    if (language == QLatin1String("es"))
        return QStringLiteral("español");
    const QLocale locale(language);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QString();
    return locale.nativeLanguageName();
}

void writeReferenceFile(const QList<Species>& species, const QString& destination)
{
    const QFileInfo target(destination);
    if (!target.dir().exists())
        failWith(QStringLiteral("The folder of %1 does not exist.").arg(QDir::toNativeSeparators(destination)));
    const QString temporary = target.dir().filePath(
        QStringLiteral(".%1.%2.part").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
    removeDatabaseFiles(temporary); // left by a run that was killed

    try {
        auto db = engine::CreateDatabase(temporary, engine::FileKind::ReferenceFile);
        schema::createReferenceSchema(*db);
        {
            engine::Transaction transaction(*db);
            const QString insert = QStringLiteral("INSERT INTO BIRDS (ENGLISH, LATIN, CODE, CATEGORY, TAXON_ORDER, "
                                                  "REPORT_AS, [ORDER], FAMILY) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            // An entry without the taxonomy's data (the user's, or of a list from the package alone)
            // leaves its columns empty (NULL).
            const auto text = [](const QString& value) {
                return value.isEmpty() ? engine::Value() : engine::Value(value);
            };
            for (const Species& s : species) {
                const TaxonInfo& t = s.taxon;
                db->executeSqlite(insert, {s.english, s.latin, text(t.code), text(t.category),
                                           t.taxonOrder > 0 ? engine::Value(qint64(t.taxonOrder)) : engine::Value(),
                                           text(t.reportAs), text(t.order), text(t.family)});
            }
            transaction.commit();
        }
        db->Close();

        // rename() replaces the destination in one step: a reader sees the old file or the new one.
        std::error_code error;
        std::filesystem::rename(fsPath(temporary), fsPath(destination), error);
        if (error)
            failWith(QStringLiteral("Could not replace %1: %2.")
                         .arg(QDir::toNativeSeparators(destination), QString::fromStdString(error.message())));
    } catch (...) {
        removeDatabaseFiles(temporary);
        throw;
    }
}

} // namespace species
