/*
 * Tests bird lists computed from a log's outings (SITLOG) and their records (BIRDS), linked by
 * RECNO and LINK, against a reference list of taxa. computeList takes a scope (life, year, month,
 * day or place), the place field and an order. It returns rows in three sections, shown in the
 * expected lines as 0 for species, 1 for other taxa and 2 for names not on the reference list.
 * Each row carries first and last date, first place, outings and records. The other helpers turn a
 * list or the log into totals, titles, CSV rows, choices of years, months, days and places, and
 * chart figures.
 */
#include "core/lists/BirdLists.h"

#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/Value.h"
#include "support/TempDataFile.h"

#include <gtest/gtest.h>

namespace {

using lists::Kind;
using lists::Order;
using lists::Section;

// A reference list of the taxonomy's shape: species, a subspecies group and a domestic type
// reported as their species, a spuh, and a species nobody saw in a year.
const QList<species::Species> kReference = {
    {"Barn Owl", "Tyto alba", {"brnowl", "species", 50, {}, {}, {}}},
    {"Mallard", "Anas platyrhynchos", {"mallar3", "species", 100, {}, {}, {}}},
    {"Mallard (Domestic type)", "Anas platyrhynchos (Domestic type)", {"mallar2", "domestic", 101, "mallar3", {}, {}}},
    {"duck sp.", "Anatinae sp.", {"duck1", "spuh", 150, {}, {}, {}}},
    {"Yellow-rumped Warbler", "Setophaga coronata", {"yerwar", "species", 200, {}, {}, {}}},
    {"Yellow-rumped Warbler (Myrtle)", "Setophaga coronata coronata", {"myrwar", "issf", 201, "yerwar", {}, {}}},
    {"Dunnock", "Prunella modularis", {"dunnoc1", "species", 300, {}, {}, {}}},
};

// Five outings: two in 1998 (a date of the 1900s), one in 2005, one in 2031 (kept with four year
// digits) and one without a date. The Myrtle Warbler counts as Yellow-rumped Warbler, also on the
// outing where both are written; the domestic Mallard and the duck sp. are listed, not counted;
// "Mystery Bird" is not on the list.
class BirdListsTest : public ::testing::Test {
protected:
    // Dates are written as the log holds them. '05/14/98' and '01/02/05' have two year digits and
    // are read as 1998 and 2005 in the expected rows, while '03/03/2031' has four. Outing 5 has no
    // date, so only life and place lists can include its Dunnock.
    void SetUp() override
    {
        file.exec(
            QStringLiteral("INSERT INTO SITLOG (RECNO, f0, f1) VALUES (1, '05/14/98', 'Point Reyes');"
                           "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (2, '06/01/98', 'Bolinas');"
                           "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (3, '01/02/05', 'Point Reyes');"
                           "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (4, '03/03/2031', 'BOLINAS');"
                           "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (5, NULL, 'Nowhere');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'Mallard', 'Anas platyrhynchos');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'Yellow-rumped Warbler (Myrtle)', "
                           "'Setophaga coronata coronata');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'duck sp.', 'Anatinae sp.');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (2, 'Yellow-rumped Warbler', 'Setophaga coronata');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (2, 'mallard', 'anas platyrhynchos');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (2, 'Mystery Bird', 'Avis ignota');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (3, 'Barn Owl', 'Tyto alba');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (3, 'Mallard (Domestic type)', "
                           "'Anas platyrhynchos (Domestic type)');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (3, 'Yellow-rumped Warbler (Myrtle)', "
                           "'Setophaga coronata coronata');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (3, 'Yellow-rumped Warbler', 'Setophaga coronata');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (4, 'Barn Owl', 'Tyto alba');"
                           "INSERT INTO BIRDS (LINK, f0, f1) VALUES (5, 'Dunnock', 'Prunella modularis')"));
        // The database is opened only after the rows are inserted through the support file.
        db = engine::OpenDatabase(file.path());
    }
    void TearDown() override { db->Close(); }

    lists::List list(const lists::Scope& scope, Order order = Order::Taxonomic)
    {
        // Passes 1 as the place field, f1 holding the place names above; firstPlace in each row
        // comes from it.
        return lists::computeList(*db, reference, scope, 1, order);
    }

    testsupport::TempDataFile file;
    std::shared_ptr<engine::Database> db;
    lists::Reference reference{kReference};
};

// One row as a line: section, names, first date and place, last date, outings, records.
QString line(const lists::Row& row)
{
    // An invalid QDate prints as empty text, so the record from the undated outing gives
    // "0|Dunnock||Nowhere||1|1".
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(int(row.section))
        .arg(row.english, row.firstDate.toString(Qt::ISODate), row.firstPlace, row.lastDate.toString(Qt::ISODate))
        .arg(row.outings)
        .arg(row.records);
}

QStringList lines(const lists::List& list)
{
    QStringList out;
    for (const lists::Row& row : list.rows)
        out << line(row);
    return out;
}

// Worked life case: Yellow-rumped Warbler has 3 outings and 4 records because outing 3 holds both
// the Myrtle form and the species, two records on one outing. Mystery Bird sits in section 2 and
// counts neither as a species nor as another taxon, so the totals are 4 and 2.
TEST_F(BirdListsTest, EachKindOfListHasItsKnownAnswer)
{
    const struct {
        lists::Scope scope;
        int species;
        int others;
        QStringList rows;
    } cases[] = {
        {lists::Scope::life(),
         4,
         2,
         {"0|Barn Owl|2005-01-02|Point Reyes|2031-03-03|2|2", "0|Mallard|1998-05-14|Point Reyes|1998-06-01|2|2",
          "0|Yellow-rumped Warbler|1998-05-14|Point Reyes|2005-01-02|3|4", "0|Dunnock||Nowhere||1|1",
          "1|Mallard (Domestic type)|2005-01-02|Point Reyes|2005-01-02|1|1",
          "1|duck sp.|1998-05-14|Point Reyes|1998-05-14|1|1", "2|Mystery Bird|1998-06-01|Bolinas|1998-06-01|1|1"}},
        {lists::Scope::ofYear(1998),
         2,
         1,
         {"0|Mallard|1998-05-14|Point Reyes|1998-06-01|2|2",
          "0|Yellow-rumped Warbler|1998-05-14|Point Reyes|1998-06-01|2|2",
          "1|duck sp.|1998-05-14|Point Reyes|1998-05-14|1|1", "2|Mystery Bird|1998-06-01|Bolinas|1998-06-01|1|1"}},
        {lists::Scope::ofYear(2005),
         2,
         1,
         {"0|Barn Owl|2005-01-02|Point Reyes|2005-01-02|1|1",
          "0|Yellow-rumped Warbler|2005-01-02|Point Reyes|2005-01-02|1|2",
          "1|Mallard (Domestic type)|2005-01-02|Point Reyes|2005-01-02|1|1"}},
        {lists::Scope::ofMonth(1998, 5),
         2,
         1,
         {"0|Mallard|1998-05-14|Point Reyes|1998-05-14|1|1",
          "0|Yellow-rumped Warbler|1998-05-14|Point Reyes|1998-05-14|1|1",
          "1|duck sp.|1998-05-14|Point Reyes|1998-05-14|1|1"}},
        {lists::Scope::ofDay(QDate(1998, 6, 1)),
         2,
         0,
         {"0|Mallard|1998-06-01|Bolinas|1998-06-01|1|1", "0|Yellow-rumped Warbler|1998-06-01|Bolinas|1998-06-01|1|1",
          "2|Mystery Bird|1998-06-01|Bolinas|1998-06-01|1|1"}},
        // The place compares as the field does, ignoring letter case.
        {lists::Scope::ofPlace(1, QStringLiteral("bolinas")),
         3,
         0,
         {"0|Barn Owl|2031-03-03|BOLINAS|2031-03-03|1|1", "0|Mallard|1998-06-01|Bolinas|1998-06-01|1|1",
          "0|Yellow-rumped Warbler|1998-06-01|Bolinas|1998-06-01|1|1",
          "2|Mystery Bird|1998-06-01|Bolinas|1998-06-01|1|1"}},
        {lists::Scope::ofYear(1999), 0, 0, {}},
    };
    // SCOPED_TRACE adds the scope's title to every failure inside the loop, so the failing case is
    // named.
    for (const auto& c : cases) {
        SCOPED_TRACE(lists::title(c.scope).toStdString());
        const lists::List result = list(c.scope);
        EXPECT_EQ(result.species, c.species);
        EXPECT_EQ(result.otherTaxa, c.others);
        EXPECT_EQ(lines(result), c.rows);
    }
}

// Only the order inside a section changes, and Mystery Bird stays last in its own section.
// Alphabetical puts "duck sp." before "Mallard (Domestic type)", so names compare ignoring letter
// case. Under Taxonomic, the domestic Mallard at 101 precedes the duck sp. at 150.
TEST_F(BirdListsTest, OrdersSortEachSectionOnItsOwn)
{
    const struct {
        Order order;
        QStringList names;
    } cases[] = {
        {Order::Taxonomic,
         {"Barn Owl", "Mallard", "Yellow-rumped Warbler", "Dunnock", "Mallard (Domestic type)", "duck sp.",
          "Mystery Bird"}},
        {Order::Alphabetical,
         {"Barn Owl", "Dunnock", "Mallard", "Yellow-rumped Warbler", "duck sp.", "Mallard (Domestic type)",
          "Mystery Bird"}},
        // The same first date goes taxonomically; a species without a dated record comes last.
        {Order::FirstSeen,
         {"Mallard", "Yellow-rumped Warbler", "Barn Owl", "Dunnock", "duck sp.", "Mallard (Domestic type)",
          "Mystery Bird"}},
    };
    for (const auto& c : cases) {
        QStringList names;
        for (const lists::Row& row : list(lists::Scope::life(), c.order).rows)
            names << row.english;
        EXPECT_EQ(names, c.names) << int(c.order);
    }
}

// totalText drops the other-taxa part at zero and uses "taxon" for one and "taxa" for more.
TEST_F(BirdListsTest, TotalsTitlesAndCsv)
{
    const lists::List life = list(lists::Scope::life());
    EXPECT_EQ(lists::totalText(life), "4 species and 2 other taxa");
    EXPECT_EQ(lists::totalText(list(lists::Scope::ofYear(2005))), "2 species and 1 other taxon");
    EXPECT_EQ(lists::totalText(list(lists::Scope::ofDay(QDate(1998, 6, 1)))), "2 species");
    EXPECT_EQ(lists::title(lists::Scope::ofMonth(1998, 5)), "Month list May 1998");
    EXPECT_EQ(lists::title(lists::Scope::ofDay(QDate(2031, 3, 3))), "Day list 03/03/2031");
    EXPECT_EQ(lists::title(lists::Scope::ofPlace(1, "Bolinas"), "Location"), "Place list: Location = Bolinas");

    // A header plus one row per list row gives 8. The Number column counts only species, 1 to 4,
    // and stays empty for other taxa and for names off the list. Dates keep the form written in
    // the log, with two or four year digits.
    const QList<QStringList> rows = lists::csvRows(life);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows.at(0).join('|'), "Number|English|Latin|First date|First place|Last date|Outings|Records|Counted as");
    EXPECT_EQ(rows.at(1).join('|'), "1|Barn Owl|Tyto alba|01/02/05|Point Reyes|03/03/2031|2|2|species");
    EXPECT_EQ(rows.at(4).join('|'), "4|Dunnock|Prunella modularis||Nowhere||1|1|species");
    EXPECT_EQ(rows.at(6).join('|'), "|duck sp.|Anatinae sp.|05/14/98|Point Reyes|05/14/98|1|1|other taxon");
    EXPECT_EQ(rows.at(7).join('|'),
              "|Mystery Bird|Avis ignota|06/01/98|Bolinas|06/01/98|1|1|not on the reference list");
}

// The undated outing adds no year; years, months and days come back in ascending order.
TEST_F(BirdListsTest, ChoicesAndChartFigures)
{
    EXPECT_EQ(lists::yearsPresent(*db), (QList<int>{1998, 2005, 2031}));
    EXPECT_EQ(lists::monthsPresent(*db, 1998), (QList<int>{5, 6}));
    EXPECT_EQ(lists::daysPresent(*db, 1998), (QList<QDate>{QDate(1998, 5, 14), QDate(1998, 6, 1)}));
    // The field's values compare ignoring letter case: "BOLINAS" and "Bolinas" are one place.
    EXPECT_EQ(lists::placesPresent(*db, 1).size(), 3);

    // Species per year: 1998 has Mallard and Yellow-rumped Warbler, 2005 has Barn Owl and
    // Yellow-rumped Warbler (the domestic Mallard is another taxon), and 2031 has Barn Owl alone.
    QStringList years;
    for (const lists::YearCount& y : lists::speciesPerYear(*db, reference))
        years << QStringLiteral("%1:%2").arg(y.year).arg(y.species);
    EXPECT_EQ(years, (QStringList{"1998:2", "2005:2", "2031:1"}));

    // A growth point appears only on a date that raises the life count: 2 species on 1998-05-14,
    // then 3 on 2005-01-02 with Barn Owl. 1998-06-01 adds none, and the undated Dunnock is not
    // charted.
    QStringList growth;
    for (const lists::GrowthPoint& p : lists::lifeListGrowth(list(lists::Scope::life())))
        growth << QStringLiteral("%1:%2").arg(p.date.toString(Qt::ISODate)).arg(p.species);
    EXPECT_EQ(growth, (QStringList{"1998-05-14:2", "2005-01-02:3"}));

    // Records by month, January first: outing 3 gives January 4, outing 4 gives March 1, and
    // outings 1 and 2 give May and June 3 each. The undated record falls in no month.
    EXPECT_EQ(lists::recordsPerMonth(*db), (QList<qint64>{4, 0, 1, 0, 3, 3, 0, 0, 0, 0, 0, 0}));
}

// Runs EXPLAIN QUERY PLAN on the statement and parameters the year list uses. The last column of
// each plan row is its detail text, and the callback returns true to keep reading.
TEST_F(BirdListsTest, DatedListsAreReadThroughTheDateIndex)
{
    const lists::Scope year = lists::Scope::ofYear(1998);
    QStringList plan;
    QList<engine::Value> params;
    for (const QString& value : lists::scopeParams(year))
        params << engine::Value(value);
    db->forEachSqliteRow(QStringLiteral("EXPLAIN QUERY PLAN ") + lists::listStatement(year, 1), params,
                         [&plan](const QList<engine::Value>& values) {
                             plan << values.last().toText();
                             return true;
                         });
    // The plan must name SITLOG_If0; the full plan is printed on failure.
    EXPECT_TRUE(plan.join('\n').contains("SITLOG_If0")) << plan.join('\n').toStdString();
}

// A file with no outings: every list, choice and chart is empty, except that recordsPerMonth still
// returns twelve zeros and the total reads "0 species".
TEST(BirdLists, AnEmptyLogHasEmptyListsAndCharts)
{
    testsupport::TempDataFile file;
    auto db = engine::OpenDatabase(file.path());
    const lists::Reference reference(kReference);
    const lists::List life = lists::computeList(*db, reference, lists::Scope::life(), 1, Order::Taxonomic);
    EXPECT_TRUE(life.rows.isEmpty());
    EXPECT_EQ(lists::totalText(life), "0 species");
    EXPECT_TRUE(lists::yearsPresent(*db).isEmpty());
    EXPECT_TRUE(lists::speciesPerYear(*db, reference).isEmpty());
    EXPECT_TRUE(lists::lifeListGrowth(life).isEmpty());
    EXPECT_EQ(lists::recordsPerMonth(*db), QList<qint64>(12, 0));
    db->Close();
}

TEST(BirdLists, SpellingsOfOneNameAreOneTaxonAndOneOuting)
{
    // The list's statement groups the records by the taxon each spelling of a name pair counts as:
    // letter case, a misspelt scientific name matched by its species' binomial, a name not on the
    // list written three ways on two outings, and a record without names.
    testsupport::TempDataFile file;
    file.exec(QStringLiteral(
        "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (1, '05/14/98', 'Point Reyes');"
        "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (2, '06/01/98', 'Bolinas');"
        "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'mallard', 'ANAS PLATYRHYNCHOS');"
        "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'Mallard', 'Anas platyrhynchos');"
        "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'Yellow-rumped Warbler (Myrtle)', 'Setophaga coronata coronatta');"
        "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'Mystery bird', 'Avis ignota');"
        "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'MYSTERY BIRD', 'avis ignota');"
        "INSERT INTO BIRDS (LINK, f0, f1) VALUES (2, 'Mystery Bird', 'Avis ignota');"
        "INSERT INTO BIRDS (LINK, f0, f1) VALUES (2, NULL, NULL)"));
    auto db = engine::OpenDatabase(file.path());
    const lists::Reference reference(kReference);
    // A life scope and a year scope must give the same rows, so the grouping holds whatever the
    // scope filters on.
    for (const lists::Scope& scope : {lists::Scope::life(), lists::Scope::ofYear(1998)}) {
        const lists::List result = lists::computeList(*db, reference, scope, 1, Order::Taxonomic);
        // Expected rows: the two Mallard spellings make 1 outing and 2 records. The three Mystery
        // Bird spellings make 2 outings and 3 records, shown as "MYSTERY BIRD". The nameless
        // record forms its own section-2 row with an empty name, sorted before it, so notOnList is
        // 2.
        EXPECT_EQ(lines(result), (QStringList{"0|Mallard|1998-05-14|Point Reyes|1998-05-14|1|2",
                                              "0|Yellow-rumped Warbler|1998-05-14|Point Reyes|1998-05-14|1|1",
                                              "2||1998-06-01|Bolinas|1998-06-01|1|1",
                                              "2|MYSTERY BIRD|1998-05-14|Point Reyes|1998-06-01|2|3"}))
            << lists::title(scope).toStdString();
        EXPECT_EQ(result.species, 2);
        EXPECT_EQ(result.notOnList, 2);
    }
    // The chart counts the same spellings as one species each.
    ASSERT_EQ(lists::speciesPerYear(*db, reference).size(), 1);
    EXPECT_EQ(lists::speciesPerYear(*db, reference).at(0).species, 2);
    db->Close();
}

TEST(BirdLists, AListWithoutTheTaxonomyCountsByName)
{
    // A list written by other tools holds only names: a spuh, slash or hybrid is told by its name.
    const lists::Reference reference(QList<species::Species>{
        {"Robin", "Turdus migratorius"}, {"thrush sp.", "Turdidae sp."}, {"Robin x Blackbird (hybrid)", "T. x T."}});
    // Species built from names alone carry no category. The plain name counts as a species, while
    // the "sp." and "(hybrid)" names count as other taxa.
    EXPECT_TRUE(reference.isSpecies(reference.countedAs("Robin", "Turdus migratorius")));
    EXPECT_FALSE(reference.isSpecies(reference.countedAs("thrush sp.", "Turdidae sp.")));
    EXPECT_FALSE(reference.isSpecies(reference.countedAs("Robin x Blackbird (hybrid)", "T. x T.")));
    // A name pair matching no entry maps to -1.
    EXPECT_EQ(reference.countedAs("Nobody", "Nemo nemo"), -1);
}

} // namespace
