#pragma once

#include "core/data/SpeciesList.h"

#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace engine {
class Database;
}

namespace species {
class SpeciesMatcher;
}

// A birder's lists: the species of the whole log (the life list), of a year, a month, a day or a
// place, each with its first and last sighting, counted as eBird counts them. Computed with SQL
// over the data file (one GROUP BY per list, its dates read in time order through the date index)
// and the reference list; no windows.
namespace lists {

enum class Kind { Life, Year, Month, Day, Place };
enum class Order { Taxonomic, Alphabetical, FirstSeen };

// Which site records a list covers.
struct Scope {
    Kind kind = Kind::Life;
    int year = 0;      // Year, Month and Day lists
    int month = 0;     // Month lists: 1 to 12
    QDate day;         // Day lists
    int placeSlot = 1; // Place lists: the site field f<n> (1 to 8) ...
    QString place;     // ... and its value (letter case ignored, as the field compares)

    static Scope life() { return Scope(); }
    static Scope ofYear(int y) { return of(Kind::Year, y); }
    static Scope ofMonth(int y, int m)
    {
        Scope scope = of(Kind::Month, y);
        scope.month = m;
        return scope;
    }
    static Scope ofDay(const QDate& d)
    {
        Scope scope = of(Kind::Day, d.year());
        scope.day = d;
        return scope;
    }
    static Scope ofPlace(int slot, const QString& value)
    {
        Scope scope = of(Kind::Place, 0);
        scope.placeSlot = slot;
        scope.place = value;
        return scope;
    }

private:
    static Scope of(Kind k, int y)
    {
        Scope scope;
        scope.kind = k;
        scope.year = y;
        return scope;
    }
};

// Where a row of a list stands: the species counted, the other taxa listed below them (spuhs,
// slashes, hybrids, domestic types), and names the reference list does not hold.
enum class Section { Species, OtherTaxa, NotOnList };

struct Row {
    Section section = Section::Species;
    QString english;
    QString latin;
    QDate firstDate; // invalid when no record of it has a date that reads
    QString firstPlace;
    QDate lastDate;
    qint64 outings = 0; // site records with the taxon
    qint64 records = 0; // bird records of it
    int rank = 0;       // its place in taxonomic order (names not on the list: after every taxon)
};

struct List {
    QList<Row> rows; // the species, then the other taxa, then the names not on the list
    int species = 0;
    int otherTaxa = 0;
    int notOnList = 0;
};

// How each name of the reference list counts: a species as itself; a subspecies group (issf), form
// or intergrade as the species it is reported as (REPORT_AS); a spuh, slash, hybrid or domestic
// type as a taxon of its own, not counted. An entry without the taxonomy's category (a list built
// without it, or the user's own entry) is a species unless its name says otherwise ("sp.", a
// slash, a hybrid).
class Reference {
public:
    explicit Reference(QList<species::Species> entries);
    ~Reference();
    Reference(Reference&&) noexcept;
    Reference& operator=(Reference&&) noexcept;

    // The entry a bird record's names stand for (the shared name matcher: the scientific name, its
    // binomial for one species, then the English name), as the index of the entry it counts as;
    // -1 when the list holds neither name.
    int countedAs(const QString& english, const QString& latin) const;
    // The same for the names as a bird record holds them (UTF-8 bytes). Each spelling is matched
    // once and then remembered, for every later list: a list's statement asks once per record.
    int countedAsUtf8(QByteArrayView english, QByteArrayView latin) const;
    const species::Species& entry(int index) const { return m_entries.at(index); }
    bool isSpecies(int index) const { return m_isSpecies.at(index); }
    int rank(int index) const { return m_rank.at(index); }
    int size() const { return int(m_entries.size()); }

private:
    QList<species::Species> m_entries;
    QList<int> m_countsAs; // per entry, the entry it counts as
    QList<bool> m_isSpecies;
    QList<int> m_rank;
    QHash<QString, int> m_byLatin;
    std::unique_ptr<species::SpeciesMatcher> m_matcher;
    struct Spellings;
    std::unique_ptr<Spellings> m_spellings; // filled as lists are read
};

// The list of `scope`; `firstPlaceSlot` is the site field (1 to 8) whose value is shown as the
// place of the first sighting. Throws engine::EngineError.
List computeList(engine::Database& data, const Reference& reference, const Scope& scope, int firstPlaceSlot,
                 Order order);

// Puts the rows of each section into `order` (taxonomic: the reference list's order; alphabetical:
// the English name; first seen: the first date, then taxonomic).
void sortRows(List& list, Order order);

// A list's GROUP BY in plain SQL, as the sqlite3 shell can run it: the site records of `scope`
// first (found through the date index or the field's index, each with its date key worked out
// once), then one row per name pair of their bird records: English, Latin, the first date with its
// place as "yyyy-mm-dd<TAB>place", the last date "yyyy-mm-dd", the bird records, the site records.
// Its parameters are scopeParams(scope). computeList runs the same statement grouped by the taxon
// each pair counts as instead (a function of the program's, which matches each pair once), so that
// a species and its forms are one row and one outing; the benchmark holds it against this one.
QString listStatement(const Scope& scope, int firstPlaceSlot);
QList<QString> scopeParams(const Scope& scope);

// "Life list", "Year list 2024", "Month list May 2024", "Day list 05/14/24", "Place list: Marin"
// (`placeLabel` names the site field: "Place list: County = Marin").
QString title(const Scope& scope, const QString& placeLabel = QString());
// "12 species", "12 species and 3 other taxa".
QString totalText(const List& list);

// The list as rows for a CSV file, with a header row: number, English, Latin, first date, first
// place, last date, outings, records and what the row counts as.
QList<QStringList> csvRows(const List& list);

// What the choices of the window offer: the years with dated site records (in order), the months
// of a year and the days of a month that have some (as dates), the values of a site field.
QList<int> yearsPresent(engine::Database& data);
QList<int> monthsPresent(engine::Database& data, int year);
QList<QDate> daysPresent(engine::Database& data, int year);
QStringList placesPresent(engine::Database& data, int slot);

// The pictures: species seen in each year (years with dated records, in order), the life list's
// growth (the number of species after each date on which a new one was first seen), and the bird
// records of each month of the year (12 numbers, January first, every year together).
struct YearCount {
    int year = 0;
    int species = 0;
};
struct GrowthPoint {
    QDate date;
    int species = 0;
};
QList<YearCount> speciesPerYear(engine::Database& data, const Reference& reference);
QList<GrowthPoint> lifeListGrowth(const List& lifeList);
QList<qint64> recordsPerMonth(engine::Database& data);

} // namespace lists
