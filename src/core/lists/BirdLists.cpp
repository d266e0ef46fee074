#include "BirdLists.h"

#include "core/data/NameMatch.h"
#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/Sentences.h"
#include "core/engine/Value.h"

#include <QCollator>
#include <QLocale>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <limits>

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

// A taxon of the list as its name pairs are gathered into it.
struct Gathered {
    Row row;
    QString firstKey; // "yyyy-mm-dd<TAB>place", or "~<TAB>place" without a date
    QString lastKey;
    int pairs = 0;
};

QDate keyDate(const QString& key)
{
    return QDate::fromString(key.left(10), Qt::ISODate);
}

void addPair(Gathered& taxon, const QList<Value>& values)
{
    const QString first = values.at(2).toText();
    const QString last = values.at(3).toText();
    if (taxon.pairs == 0 || first < taxon.firstKey)
        taxon.firstKey = first;
    if (!last.isEmpty() && (taxon.lastKey.isEmpty() || last > taxon.lastKey))
        taxon.lastKey = last;
    taxon.row.records += values.at(4).toInteger();
    taxon.row.outings += values.at(5).toInteger();
    ++taxon.pairs;
}

Row finished(Gathered taxon)
{
    Row row = std::move(taxon.row);
    const qsizetype tab = taxon.firstKey.indexOf(QLatin1Char('\t'));
    row.firstDate = keyDate(taxon.firstKey);
    row.firstPlace = tab < 0 ? QString() : taxon.firstKey.mid(tab + 1);
    row.lastDate = keyDate(taxon.lastKey);
    return row;
}

// A taxon of more than one name pair (a species and its forms) seen on one outing counts that
// outing once: the outings of such taxa are counted again over their pairs together, in one
// statement driven by the pairs (through the index of the English name).
void countSharedOutings(engine::Database& data, const Scope& scope, const QHash<QString, Gathered>& taxa,
                        const QHash<QString, QList<std::pair<Value, Value>>>& pairsOf, QHash<QString, qint64>& outings)
{
    QStringList keys;
    for (auto it = taxa.cbegin(); it != taxa.cend(); ++it) {
        if (it.value().pairs > 1)
            keys << it.key();
    }
    if (keys.isEmpty())
        return;
    data.executeSqlite(QStringLiteral("DROP TABLE IF EXISTS temp.avilog_list_pairs"));
    data.executeSqlite(QStringLiteral("CREATE TEMP TABLE avilog_list_pairs (f0 TEXT COLLATE NOCASE, f1 TEXT COLLATE "
                                      "NOCASE, taxon INTEGER)"));
    for (int k = 0; k < keys.size(); ++k) {
        for (const auto& pair : pairsOf.value(keys.at(k)))
            data.executeSqlite(QStringLiteral("INSERT INTO temp.avilog_list_pairs VALUES (?, ?, ?)"),
                               {pair.first, pair.second, Value(qint64(k))});
    }
    QString condition = scopeCondition(scope);
    condition.replace(QStringLiteral(" WHERE "), QStringLiteral(" AND "));
    const QString sql = QStringLiteral(
                            "SELECT p.taxon, count(DISTINCT b.LINK) FROM temp.avilog_list_pairs p "
                            "JOIN BIRDS b ON b.f0 IS p.f0 AND b.f1 IS p.f1 JOIN SITLOG s ON s.RECNO = b.LINK%1 "
                            "GROUP BY p.taxon")
                            .arg(condition);
    data.forEachSqliteRow(sql, boundParams(scope), [&](const QList<Value>& values) {
        outings.insert(keys.at(int(values.at(0).toInteger())), values.at(1).toInteger());
        return true;
    });
    data.executeSqlite(QStringLiteral("DROP TABLE temp.avilog_list_pairs"));
}

int sectionCount(const List& list, Section section)
{
    return int(std::count_if(list.rows.cbegin(), list.rows.cend(),
                             [section](const Row& row) { return row.section == section; }));
}

} // namespace

Reference::Reference(QList<species::Species> entries)
    : m_entries(std::move(entries))
    , m_matcher(std::make_unique<species::SpeciesMatcher>(m_entries))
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

QString listStatement(const Scope& scope, int firstPlaceSlot)
{
    return datedSites(scopeCondition(scope), firstPlaceSlot)
           + QStringLiteral("SELECT b.f0, b.f1, min(ifnull(sites.k, '~') || char(9) || ifnull(sites.p, '')), "
                            "max(sites.k), count(*), count(DISTINCT b.LINK) FROM sites JOIN BIRDS b ON b.LINK = "
                            "sites.RECNO GROUP BY b.f0, b.f1");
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
    QHash<QString, Gathered> taxa;
    QHash<QString, QList<std::pair<Value, Value>>> pairsOf;
    data.forEachSqliteRow(listStatement(scope, firstPlaceSlot), boundParams(scope), [&](const QList<Value>& values) {
        const QString english = values.at(0).toText();
        const QString latin = values.at(1).toText();
        const int index = reference.countedAs(english, latin);
        const QString key = index >= 0 ? QString::number(index)
                                       : QStringLiteral("?") + english.toLower() + QLatin1Char('\n') + latin.toLower();
        Gathered& taxon = taxa[key];
        if (taxon.pairs == 0) {
            Row& row = taxon.row;
            if (index >= 0) {
                row.section = reference.isSpecies(index) ? Section::Species : Section::OtherTaxa;
                row.english = reference.entry(index).english;
                row.latin = reference.entry(index).latin;
                row.rank = reference.rank(index);
            } else {
                row.section = Section::NotOnList;
                row.english = english;
                row.latin = latin;
                row.rank = kNotOnListRank;
            }
        }
        addPair(taxon, values);
        pairsOf[key].append({values.at(0), values.at(1)});
        return true;
    });

    QHash<QString, qint64> shared;
    countSharedOutings(data, scope, taxa, pairsOf, shared);
    List list;
    for (auto it = taxa.begin(); it != taxa.end(); ++it) {
        if (shared.contains(it.key()))
            it.value().row.outings = shared.value(it.key());
        list.rows << finished(std::move(it.value()));
    }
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
    QList<int> years;
    data.forEachSqliteRow(QStringLiteral("SELECT DISTINCT substr(%1, 1, 4) FROM SITLOG s WHERE %1 IS NOT NULL "
                                         "ORDER BY 1")
                              .arg(dateKey()),
                          {}, [&years](const QList<Value>& values) {
                              years << values.at(0).toText().toInt();
                              return true;
                          });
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
    // One GROUP BY of the name pairs of each year; the pairs are then counted as their species.
    QMap<int, QSet<int>> seen;
    for (const int year : yearsPresent(data))
        seen[year];
    data.forEachSqliteRow(datedSites(QStringLiteral(" WHERE %1 IS NOT NULL").arg(dateKey()))
                              + QStringLiteral("SELECT substr(sites.k, 1, 4), b.f0, b.f1 FROM sites JOIN BIRDS b "
                                               "ON b.LINK = sites.RECNO GROUP BY 1, b.f0, b.f1"),
                          {}, [&](const QList<Value>& values) {
                              const int index = reference.countedAs(values.at(1).toText(), values.at(2).toText());
                              if (index >= 0 && reference.isSpecies(index))
                                  seen[values.at(0).toText().toInt()].insert(index);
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
