#include "BirdLists.h"

#include "core/data/NameMatch.h"
#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/PairFunction.h"
#include "core/engine/Sentences.h"
#include "core/engine/Value.h"

#include <QCollator>
#include <QLocale>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace lists {

namespace {

using engine::Value;

// Ranks of entries without a place in the taxonomy (the user's own), and of names not on the list.
constexpr int kUserEntryRank = 100'000'000;
constexpr int kNotOnListRank = std::numeric_limits<int>::max();

// The date's sortable key of the site record "s": the expression of the date index, so that a
// range of dates is read through it.
QString dateKey()
{
    return engine::dates::sortKeySql(QStringLiteral("s.f0"));
}

QString slotField(int slot)
{
    return QStringLiteral("s.f%1").arg(qBound(1, slot, 8));
}

// The site records a statement reads, each with its date key (k) and place (p), as a table of its
// own ("sites") made before the bird records are read: the key, a long expression, is then worked
// out once per site record rather than once per bird record.
QString datedSites(const QString& where, int placeSlot = 1)
{
    return QStringLiteral("WITH sites AS MATERIALIZED (SELECT s.RECNO AS RECNO, %1 AS k, %2 AS p FROM SITLOG s%3) ")
        .arg(dateKey(), slotField(placeSlot), where);
}

bool isOtherCategory(const QString& category)
{
    static const QStringList others{QStringLiteral("spuh"), QStringLiteral("slash"), QStringLiteral("hybrid"),
                                    QStringLiteral("domestic")};
    return others.contains(category, Qt::CaseInsensitive);
}

bool reportsAsSpecies(const QString& category)
{
    static const QStringList kinds{QStringLiteral("issf"), QStringLiteral("form"), QStringLiteral("intergrade")};
    return kinds.contains(category, Qt::CaseInsensitive);
}

// The first and last days of the scope, as date keys.
std::pair<QString, QString> dateRange(const Scope& scope)
{
    switch (scope.kind) {
    case Kind::Year:
        return {engine::dates::isoDate(QDate(scope.year, 1, 1)), engine::dates::isoDate(QDate(scope.year, 12, 31))};
    case Kind::Month: {
        const QDate first(scope.year, scope.month, 1);
        return {engine::dates::isoDate(first), engine::dates::isoDate(first.addMonths(1).addDays(-1))};
    }
    case Kind::Day:
        return {engine::dates::isoDate(scope.day), engine::dates::isoDate(scope.day)};
    case Kind::Life:
    case Kind::Place:
        break;
    }
    return {};
}

QString scopeCondition(const Scope& scope)
{
    switch (scope.kind) {
    case Kind::Life:
        return {};
    case Kind::Year:
    case Kind::Month:
    case Kind::Day:
        return QStringLiteral(" WHERE %1 BETWEEN ?1 AND ?2").arg(dateKey());
    case Kind::Place:
        return QStringLiteral(" WHERE %1 = ?1").arg(slotField(scope.placeSlot));
    }
    return {};
}

QList<Value> boundParams(const Scope& scope)
{
    QList<Value> values;
    for (const QString& text : scopeParams(scope))
        values << Value(text);
    return values;
}

QDate keyDate(const QString& key)
{
    return QDate::fromString(key.left(10), Qt::ISODate);
}

// The statement of a list grouped by `group`: the site records of the scope first, each with its
// date key and place, then one row per group of their bird records: `group`, the first date with
// its place as "yyyy-mm-dd<TAB>place" ("~<TAB>place" without a date), the last date, the bird
// records, the site records.
QString groupedStatement(const Scope& scope, int firstPlaceSlot, const QString& group)
{
    return datedSites(scopeCondition(scope), firstPlaceSlot)
           + QStringLiteral("SELECT %1, min(ifnull(sites.k, '~') || char(9) || ifnull(sites.p, '')), "
                            "max(sites.k), count(*), count(DISTINCT b.LINK) FROM sites JOIN BIRDS b ON b.LINK = "
                            "sites.RECNO GROUP BY %1")
                 .arg(group);
}

// A name pair's bytes as one key: the English name's length first, so that no two pairs make one.
// Made in place, so that asking for a known pair costs no memory.
void setPairKey(std::string& key, QByteArrayView english, QByteArrayView latin)
{
    const qsizetype length = english.size();
    key.assign(reinterpret_cast<const char*>(&length), sizeof length);
    key.append(english.data(), size_t(english.size()));
    key.append(latin.data(), size_t(latin.size()));
}

// The taxon each name pair of the bird records counts as, told inside the list's statement, so
// that a species and its forms are one group there and a site record with both counts as one
// outing: the entry of the reference list the pair counts as (0 to size - 1), or for a pair the
// list does not hold, a number after those, one per pair (letter case ignored).
class PairTaxa {
public:
    explicit PairTaxa(const Reference& reference) : m_reference(reference) {}

    qint64 taxonOf(QByteArrayView english, QByteArrayView latin)
    {
        const int index = m_reference.countedAsUtf8(english, latin);
        if (index >= 0)
            return index;
        setPairKey(m_key, english, latin);
        if (const auto known = m_notOnListSpellings.find(m_key); known != m_notOnListSpellings.end())
            return known->second;
        const qint64 taxon = notOnListTaxon(QString::fromUtf8(english), QString::fromUtf8(latin));
        m_notOnListSpellings.emplace(m_key, taxon);
        return taxon;
    }

    // taxonOf as a function of the file's statements, while the result lives.
    std::unique_ptr<engine::PairFunction> function(engine::Database& data)
    {
        return engine::PairFunction::add(
            data, [this](QByteArrayView english, QByteArrayView latin) { return taxonOf(english, latin); });
    }

    bool onList(qint64 taxon) const { return taxon < m_reference.size(); }
    // The names of a pair the list does not hold, as first in letter order of its spellings.
    const std::pair<QString, QString>& notOnList(qint64 taxon) const
    {
        return m_notOnList.at(qsizetype(taxon - m_reference.size()));
    }

private:
    qint64 notOnListTaxon(const QString& english, const QString& latin)
    {
        const QString name = english.toLower() + QLatin1Char('\n') + latin.toLower();
        const auto found = m_notOnListByName.constFind(name);
        if (found == m_notOnListByName.cend()) {
            const qint64 taxon = m_reference.size() + m_notOnList.size();
            m_notOnListByName.insert(name, taxon);
            m_notOnList.append({english, latin});
            return taxon;
        }
        std::pair<QString, QString>& names = m_notOnList[qsizetype(found.value() - m_reference.size())];
        names = std::min(names, std::pair(english, latin));
        return found.value();
    }

    const Reference& m_reference;
    std::string m_key;
    std::unordered_map<std::string, qint64> m_notOnListSpellings;
    QHash<QString, qint64> m_notOnListByName;
    QList<std::pair<QString, QString>> m_notOnList;
};

// A row of the list from a row of its statement grouped by taxon.
Row taxonRow(const Reference& reference, const PairTaxa& pairs, const QList<Value>& values)
{
    Row row;
    const qint64 taxon = values.at(0).toInteger();
    if (pairs.onList(taxon)) {
        const int index = int(taxon);
        row.section = reference.isSpecies(index) ? Section::Species : Section::OtherTaxa;
        row.english = reference.entry(index).english;
        row.latin = reference.entry(index).latin;
        row.rank = reference.rank(index);
    } else {
        std::tie(row.english, row.latin) = pairs.notOnList(taxon);
        row.section = Section::NotOnList;
        row.rank = kNotOnListRank;
    }
    const QString first = values.at(1).toText();
    const qsizetype tab = first.indexOf(QLatin1Char('\t'));
    row.firstDate = keyDate(first);
    row.firstPlace = tab < 0 ? QString() : first.mid(tab + 1);
    row.lastDate = keyDate(values.at(2).toText());
    row.records = values.at(3).toInteger();
    row.outings = values.at(4).toInteger();
    return row;
}

int sectionCount(const List& list, Section section)
{
    return int(std::count_if(list.rows.cbegin(), list.rows.cend(),
                             [section](const Row& row) { return row.section == section; }));
}

} // namespace

// The entry each spelling of a name pair counts as (-1: none), by its key (setPairKey).
struct Reference::Spellings {
    std::string key;
    std::unordered_map<std::string, int> known;
};

Reference::Reference(QList<species::Species> entries)
    : m_entries(std::move(entries))
    , m_matcher(std::make_unique<species::SpeciesMatcher>(m_entries))
    , m_spellings(std::make_unique<Spellings>())
{
    QHash<QString, int> byCode;
    for (int i = 0; i < m_entries.size(); ++i) {
        const species::Species& s = m_entries.at(i);
        if (!s.taxon.code.isEmpty())
            byCode.insert(s.taxon.code.toLower(), i);
        m_byLatin.insert(s.latin.simplified().toLower(), i);
        m_rank << (s.taxon.taxonOrder > 0 ? s.taxon.taxonOrder : kUserEntryRank + i);
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        const species::Species& s = m_entries.at(i);
        const QString& category = s.taxon.category;
        int countsAs = i;
        bool isSpecies = false;
        if (category.isEmpty()) {
            isSpecies = !species::isNotSpecies(s.english, s.latin);
        } else if (category.compare(QLatin1String("species"), Qt::CaseInsensitive) == 0) {
            isSpecies = true;
        } else if (reportsAsSpecies(category)) {
            // A form without a species to report it as stands as a taxon of its own.
            const int target = byCode.value(s.taxon.reportAs.toLower(), -1);
            if (target >= 0
                && m_entries.at(target).taxon.category.compare(QLatin1String("species"), Qt::CaseInsensitive) == 0) {
                countsAs = target;
                isSpecies = true;
            }
        } else {
            isSpecies = !isOtherCategory(category) && !species::isNotSpecies(s.english, s.latin);
        }
        m_countsAs << countsAs;
        m_isSpecies << isSpecies;
    }
}

Reference::~Reference() = default;
Reference::Reference(Reference&&) noexcept = default;
Reference& Reference::operator=(Reference&&) noexcept = default;

int Reference::countedAs(const QString& english, const QString& latin) const
{
    const species::NameMatch match = m_matcher->match(english, latin);
    if (match.kind != species::MatchKind::Latin && match.kind != species::MatchKind::English)
        return -1;
    const int index = m_byLatin.value(match.species.latin.simplified().toLower(), -1);
    return index < 0 ? -1 : m_countsAs.at(index);
}

int Reference::countedAsUtf8(QByteArrayView english, QByteArrayView latin) const
{
    std::string& key = m_spellings->key;
    setPairKey(key, english, latin);
    if (const auto known = m_spellings->known.find(key); known != m_spellings->known.end())
        return known->second;
    const int index = countedAs(QString::fromUtf8(english), QString::fromUtf8(latin));
    m_spellings->known.emplace(key, index);
    return index;
}

QString listStatement(const Scope& scope, int firstPlaceSlot)
{
    return groupedStatement(scope, firstPlaceSlot, QStringLiteral("b.f0, b.f1"));
}

QList<QString> scopeParams(const Scope& scope)
{
    if (scope.kind == Kind::Place)
        return {scope.place};
    if (scope.kind == Kind::Life)
        return {};
    const auto [from, to] = dateRange(scope);
    return {from, to};
}

List computeList(engine::Database& data, const Reference& reference, const Scope& scope, int firstPlaceSlot,
                 Order order)
{
    PairTaxa pairs(reference);
    const std::unique_ptr<engine::PairFunction> taxonOf = pairs.function(data);
    const QString sql = groupedStatement(scope, firstPlaceSlot, QStringLiteral("%1(b.f0, b.f1)").arg(taxonOf->name()));
    List list;
    data.forEachSqliteRow(sql, boundParams(scope), [&](const QList<Value>& values) {
        list.rows << taxonRow(reference, pairs, values);
        return true;
    });
    list.species = sectionCount(list, Section::Species);
    list.otherTaxa = sectionCount(list, Section::OtherTaxa);
    list.notOnList = sectionCount(list, Section::NotOnList);
    sortRows(list, order);
    return list;
}

void sortRows(List& list, Order order)
{
    QCollator collator{QLocale(QLocale::English)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto byName = [&collator](const Row& a, const Row& b) {
        if (const int c = collator.compare(a.english, b.english); c != 0)
            return c < 0;
        return a.latin.compare(b.latin, Qt::CaseInsensitive) < 0;
    };
    const auto taxonomic = [&byName](const Row& a, const Row& b) {
        return a.rank != b.rank ? a.rank < b.rank : byName(a, b);
    };
    const auto firstSeen = [&taxonomic](const Row& a, const Row& b) {
        // Taxa without a dated record come after the dated ones.
        if (a.firstDate.isValid() != b.firstDate.isValid())
            return a.firstDate.isValid();
        return a.firstDate != b.firstDate ? a.firstDate < b.firstDate : taxonomic(a, b);
    };
    std::sort(list.rows.begin(), list.rows.end(), [&](const Row& a, const Row& b) {
        if (a.section != b.section)
            return a.section < b.section;
        switch (order) {
        case Order::Alphabetical:
            return byName(a, b);
        case Order::FirstSeen:
            return firstSeen(a, b);
        case Order::Taxonomic:
            break;
        }
        return taxonomic(a, b);
    });
}

QString title(const Scope& scope, const QString& placeLabel)
{
    switch (scope.kind) {
    case Kind::Life:
        return QStringLiteral("Life list");
    case Kind::Year:
        return QStringLiteral("Year list %1").arg(scope.year);
    case Kind::Month:
        return QStringLiteral("Month list %1 %2").arg(QLocale(QLocale::English).monthName(scope.month)).arg(scope.year);
    case Kind::Day:
        return QStringLiteral("Day list %1").arg(engine::dates::storedDate(scope.day));
    case Kind::Place:
        return placeLabel.isEmpty() ? QStringLiteral("Place list: %1").arg(scope.place)
                                    : QStringLiteral("Place list: %1 = %2").arg(placeLabel, scope.place);
    }
    return {};
}

QString totalText(const List& list)
{
    QString text = QStringLiteral("%1 species").arg(QLocale(QLocale::English).toString(list.species));
    if (list.otherTaxa > 0)
        text += QStringLiteral(" and ")
                + sentences::counted(list.otherTaxa, QStringLiteral("other taxon"), QStringLiteral("other taxa"));
    return text;
}

QList<QStringList> csvRows(const List& list)
{
    QList<QStringList> rows{{QStringLiteral("Number"), QStringLiteral("English"), QStringLiteral("Latin"),
                             QStringLiteral("First date"), QStringLiteral("First place"), QStringLiteral("Last date"),
                             QStringLiteral("Outings"), QStringLiteral("Records"), QStringLiteral("Counted as")}};
    int number = 0;
    for (const Row& row : list.rows) {
        const bool counted = row.section == Section::Species;
        const QString kind = counted                             ? QStringLiteral("species")
                             : row.section == Section::OtherTaxa ? QStringLiteral("other taxon")
                                                                 : QStringLiteral("not on the reference list");
        rows.append({counted ? QString::number(++number) : QString(), row.english, row.latin,
                     engine::dates::storedDate(row.firstDate), row.firstPlace, engine::dates::storedDate(row.lastDate),
                     QString::number(row.outings), QString::number(row.records), kind});
    }
    return rows;
}

QList<int> yearsPresent(engine::Database& data)
{
    // One step along the date index a year, to the first date after the year found last, rather
    // than the date key of every site record worked out. Every key starts with its four year
    // digits, so the first follows "0" and the next year's follow "yyyy-~".
    const QString sql =
        QStringLiteral("SELECT substr(%1, 1, 4) FROM SITLOG s WHERE %1 > ?1 ORDER BY %1 LIMIT 1").arg(dateKey());
    QList<int> years;
    QString after = QStringLiteral("0");
    for (Value first = data.sqliteValue(sql, {Value(after)}); !first.isNull();
         first = data.sqliteValue(sql, {Value(after)})) {
        years << first.toText().toInt();
        after = first.toText() + QStringLiteral("-~");
    }
    return years;
}

QList<int> monthsPresent(engine::Database& data, int year)
{
    QList<int> months;
    data.forEachSqliteRow(QStringLiteral("SELECT DISTINCT substr(%1, 6, 2) FROM SITLOG s WHERE %1 BETWEEN ?1 AND ?2 "
                                         "ORDER BY 1")
                              .arg(dateKey()),
                          {Value(QStringLiteral("%1-01-01").arg(year, 4, 10, QLatin1Char('0'))),
                           Value(QStringLiteral("%1-12-31").arg(year, 4, 10, QLatin1Char('0')))},
                          [&months](const QList<Value>& values) {
                              months << values.at(0).toText().toInt();
                              return true;
                          });
    return months;
}

QList<QDate> daysPresent(engine::Database& data, int year)
{
    QList<QDate> days;
    data.forEachSqliteRow(
        QStringLiteral("SELECT DISTINCT %1 FROM SITLOG s WHERE %1 BETWEEN ?1 AND ?2 ORDER BY 1").arg(dateKey()),
        {Value(QStringLiteral("%1-01-01").arg(year, 4, 10, QLatin1Char('0'))),
         Value(QStringLiteral("%1-12-31").arg(year, 4, 10, QLatin1Char('0')))},
        [&days](const QList<Value>& values) {
            days << keyDate(values.at(0).toText());
            return true;
        });
    return days;
}

QStringList placesPresent(engine::Database& data, int slot)
{
    QStringList places;
    data.forEachSqliteRow(QStringLiteral("SELECT DISTINCT %1 FROM SITLOG s WHERE trim(ifnull(%1, '')) <> '' ORDER BY 1")
                              .arg(slotField(slot)),
                          {}, [&places](const QList<Value>& values) {
                              places << values.at(0).toText();
                              return true;
                          });
    return places;
}

QList<YearCount> speciesPerYear(engine::Database& data, const Reference& reference)
{
    // One GROUP BY of the taxa of each year, the name pairs counted as their species in it.
    QMap<int, QSet<qint64>> seen;
    for (const int year : yearsPresent(data))
        seen[year];
    PairTaxa pairs(reference);
    const std::unique_ptr<engine::PairFunction> taxonOf = pairs.function(data);
    data.forEachSqliteRow(datedSites(QStringLiteral(" WHERE %1 IS NOT NULL").arg(dateKey()))
                              + QStringLiteral("SELECT substr(sites.k, 1, 4), %1(b.f0, b.f1) FROM sites JOIN BIRDS b "
                                               "ON b.LINK = sites.RECNO GROUP BY 1, 2")
                                    .arg(taxonOf->name()),
                          {}, [&](const QList<Value>& values) {
                              const qint64 taxon = values.at(1).toInteger();
                              if (pairs.onList(taxon) && reference.isSpecies(int(taxon)))
                                  seen[values.at(0).toText().toInt()].insert(taxon);
                              return true;
                          });
    QList<YearCount> counts;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        counts.append({it.key(), int(it.value().size())});
    return counts;
}

QList<GrowthPoint> lifeListGrowth(const List& lifeList)
{
    QList<QDate> firsts;
    for (const Row& row : lifeList.rows) {
        if (row.section == Section::Species && row.firstDate.isValid())
            firsts << row.firstDate;
    }
    std::sort(firsts.begin(), firsts.end());
    QList<GrowthPoint> points;
    for (qsizetype i = 0; i < firsts.size(); ++i) {
        if (!points.isEmpty() && points.last().date == firsts.at(i))
            points.last().species = int(i + 1);
        else
            points.append({firsts.at(i), int(i + 1)});
    }
    return points;
}

QList<qint64> recordsPerMonth(engine::Database& data)
{
    QList<qint64> months(12, 0);
    data.forEachSqliteRow(datedSites(QStringLiteral(" WHERE %1 IS NOT NULL").arg(dateKey()))
                              + QStringLiteral("SELECT substr(sites.k, 6, 2), count(*) FROM sites JOIN BIRDS b ON "
                                               "b.LINK = sites.RECNO GROUP BY 1"),
                          {}, [&months](const QList<Value>& values) {
                              const int month = values.at(0).toText().toInt();
                              if (month >= 1 && month <= 12)
                                  months[month - 1] = values.at(1).toInteger();
                              return true;
                          });
    return months;
}

} // namespace lists
