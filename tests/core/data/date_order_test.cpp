// Dates in time order: the sortable key of a stored date "mm/dd/yy", the date index If0 built on it,
// date comparisons in queries, and the upgrade of files whose If0 is on the stored text.
#include "core/data/Schema.h"
#include "core/engine/CellText.h"
#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/Dialect.h"
#include "core/engine/Engine.h"
#include "core/engine/FileCheck.h"
#include "core/engine/Import.h"
#include "core/engine/Recordset.h"
#include "support/EngineErrorOf.h"
#include "support/TempDataFile.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

using engine::Value;

namespace {

// Stored texts and the date each means ("" for none). RECNO is the place in this table, plus one.
struct Stored {
    const char* text; // nullptr for Null
    const char* date;
};
const Stored kStored[] = {
    {"02/29/24", "2024-02-29"},
    {"01/03/20", "2020-01-03"},
    {"12/31/99", "1999-12-31"},
    {"01/01/00", "2000-01-01"},
    {"12/31/29", "2029-12-31"}, // the last year of the window
    {"01/01/30", "1930-01-01"}, // the first
    {"12/01/23", "2023-12-01"},
    {"03/31/24", "2024-03-31"},
    {"02/29/00", "2000-02-29"},
    {"", ""},
    {nullptr, ""},
    {"13/45/99", ""},
    {"02/30/23", ""},
    {"02/29/23", ""}, // not a leap year
    {"04/31/24", ""},
    {"00/10/24", ""},
    {"12/00/24", ""},
    {"2/3/97", ""}, // forms other than the stored one
    {"02-03-97", ""},
    {"02/03/1997", "1997-02-03"}, // four year digits, as the years outside the window are kept
    {" 02/03/97", ""},
    {"hello", ""},
    {"12/01/23", "2023-12-01"}, // the same date again: RECNO order among equal dates
    {"11/30/23", "2023-11-30"},
    {"04/01/24", "2024-04-01"},
};

void insertStored(const testsupport::TempDataFile& file)
{
    for (const Stored& row : kStored)
        file.query(QStringLiteral("INSERT INTO SITLOG (f0) VALUES (?)"),
                   {row.text ? QVariant(QString::fromUtf8(row.text)) : QVariant()});
}

// The rows of the first column of a statement run through the engine; "<Null>" for Null.
QStringList column(engine::Database& db, const QString& sql)
{
    QStringList values;
    auto rs = db.OpenRecordset(sql);
    for (; !rs->Eof(); rs->MoveNext())
        values << (rs->Fields(0).isNull() ? QStringLiteral("<Null>") : rs->Fields(0).toText());
    return values;
}

// Every row of every table, to show that an upgrade changed no record.
QList<QVariantList> allRecords(const testsupport::TempDataFile& file, const QString& path)
{
    QList<QVariantList> rows;
    for (const char* table : {"SITLOG", "BIRDS", "VARS", "QUERY"}) {
        rows << QVariantList{QString::fromLatin1(table)};
        rows << file.queryFile(path, QStringLiteral("SELECT * FROM %1 ORDER BY RECNO").arg(QLatin1String(table)));
    }
    return rows;
}

// A file as the first version of the program wrote it: If0 on the stored text, version 1.
void makeVersionOneFile(const testsupport::TempDataFile& file, const QString& path)
{
    schema::createDataFile(path);
    file.execFile(path, QStringLiteral("DROP INDEX SITLOG_If0;"
                                       "CREATE INDEX SITLOG_If0 ON SITLOG (f0);"
                                       "PRAGMA user_version = 1"));
}

QString indexSql(const testsupport::TempDataFile& file, const QString& path)
{
    const QList<QVariantList> rows = file.queryFile(
        path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'SITLOG_If0'"));
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

int version(const testsupport::TempDataFile& file, const QString& path)
{
    return file.queryFile(path, QStringLiteral("PRAGMA user_version")).value(0).value(0).toInt();
}

// The sqlite3 shell on a file: its output, and whether it ended well.
std::pair<bool, QString> shell(const QString& path, const QString& sql)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/sqlite3"), {QStringLiteral("-bail"), path, sql});
    const bool done = process.waitForFinished(30000);
    const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    const QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return {done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && errors.isEmpty(),
            output + errors};
}

class DateOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        insertStored(m_file);
        m_db = engine::OpenDatabase(m_file.path());
    }

    // The stored texts in the order the table gives them: those that are no date first, then by
    // date, equal dates in RECNO order.
    static QStringList expectedOrder()
    {
        QList<int> rows;
        for (int i = 0; i < int(std::size(kStored)); ++i)
            rows << i;
        std::stable_sort(rows.begin(), rows.end(), [](int a, int b) {
            return QString::fromLatin1(kStored[a].date) < QString::fromLatin1(kStored[b].date);
        });
        QStringList texts;
        for (int i : rows)
            texts << (kStored[i].text ? QString::fromUtf8(kStored[i].text) : QStringLiteral("<Null>"));
        return texts;
    }

    testsupport::TempDataFile m_file;
    std::shared_ptr<engine::Database> m_db;
};

} // namespace

TEST_F(DateOrder, EveryStoredTextHasItsDateOrNoneAsKey)
{
    const QStringList keys = column(*m_db, QStringLiteral("SELECT CDate(f0) FROM SITLOG ORDER BY RECNO"));
    const QStringList values = column(*m_db,
                                      QStringLiteral("SELECT DateValue([SITLOG].[f0]) FROM SITLOG ORDER BY RECNO"));
    ASSERT_EQ(keys.size(), int(std::size(kStored)));
    for (int i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(kStored[i].text ? kStored[i].text : "Null");
        const QString expected = *kStored[i].date ? QString::fromLatin1(kStored[i].date) : QStringLiteral("<Null>");
        EXPECT_EQ(keys[i], expected);
        EXPECT_EQ(values[i], expected);
        // The key agrees with the program's own reading of a stored date.
        const std::optional<QDate> parsed = kStored[i].text
                                                ? engine::dates::parseUserDate(QString::fromUtf8(kStored[i].text))
                                                : std::nullopt;
        if (*kStored[i].date) {
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(engine::dates::isoDate(*parsed), expected);
        }
    }
}

TEST_F(DateOrder, TheIndexPanelsListIsInTimeOrderAndReadThroughTheDateIndex)
{
    // The site window lists the date slot with this statement; the engine reads it as a dynaset.
    EXPECT_EQ(column(*m_db, QStringLiteral("select * from SITLOG ORDER BY CDate(f0)")).size(), int(std::size(kStored)));
    QStringList texts;
    auto rs = m_db->OpenRecordset(QStringLiteral("select * from SITLOG ORDER BY CDate(f0)"));
    EXPECT_EQ(rs->type(), engine::Recordset::Type::Dynaset);
    for (; !rs->Eof(); rs->MoveNext())
        texts << (rs->Fields(QStringLiteral("f0")).isNull() ? QStringLiteral("<Null>")
                                                            : rs->Fields(QStringLiteral("f0")).toText());
    EXPECT_EQ(texts, expectedOrder());

    // SQLite reads the list (and the dynaset's list of keys) through If0, with no sorting of its own.
    const QString translated = engine::dialect::translate(QStringLiteral("select * from SITLOG ORDER BY CDate(f0)"));
    for (const QString& sql : QStringList{translated, translated + QStringLiteral(", SITLOG.\"RECNO\"")}) {
        SCOPED_TRACE(sql.toStdString());
        QStringList plan;
        for (const QVariantList& row : m_file.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            plan << row.value(3).toString();
        EXPECT_EQ(plan, QStringList{QStringLiteral("SCAN SITLOG USING INDEX SITLOG_If0")});
    }
}

TEST_F(DateOrder, ConditionsCompareDatesAcrossYearEndsAndCenturies)
{
    const struct {
        const char* condition;
        QStringList dates;
    } cases[] = {
        {"CDate([f0]) Between #12/01/23# And #03/31/24#", {"12/01/23", "12/01/23", "02/29/24", "03/31/24"}},
        {"CDate([f0]) Between #03/31/2024# And #12/01/2023#", {"12/01/23", "12/01/23", "02/29/24", "03/31/24"}},
        {"CDate(f0) Not Between #01/01/00# And #12/31/29#", {"01/01/30", "02/03/1997", "12/31/99"}},
        {"CDate(f0) < #01/01/00#", {"01/01/30", "02/03/1997", "12/31/99"}},
        {"CDate(f0) <= #12/31/1999#", {"01/01/30", "02/03/1997", "12/31/99"}},
        {"CDate(SITLOG.f0) >= #1/1/2000# And CDate(SITLOG.f0) < #1/1/2020#", {"01/01/00", "02/29/00"}},
        {"CDate(f0) > #04/01/24#", {"12/31/29"}},
        {"CDate(f0) = #2/29/24#", {"02/29/24"}},
        {"CDate(f0) = #2/29/24 12:00#", {}},
        {"CDate(f0) <> #12/01/23# And CDate(f0) > #11/01/23# And CDate(f0) < #3/1/24#", {"11/30/23", "02/29/24"}},
        {"CDate(f0) > #12/31/2029#", {}},
        {"DateValue(f0) Between #2/28/2000# And #3/1/2000#", {"02/29/00"}},
        {"Year(CDate(f0)) = 2000", {"01/01/00", "02/29/00"}},
        {"Year(f0) = 1930", {"01/01/30"}},
        {"Month(f0) = 2 And Day(f0) = 29", {"02/29/00", "02/29/24"}},
        {"Month(CDate(f0)) = 12 And Day(CDate(f0)) = 31", {"12/31/99", "12/31/29"}},
        {"CDate(f0) + 1 = #3/1/2000#", {"02/29/00"}},
        {"CDate(f0) - #12/31/1999# = 1", {"01/01/00"}},
        {"CDate(f0) Is Null And f0 Like '02*'", {"02/30/23", "02/29/23", "02-03-97"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        QStringList rows;
        EXPECT_NO_THROW(rows = column(*m_db, QStringLiteral("SELECT f0 FROM SITLOG WHERE %1 ORDER BY CDate(f0), RECNO")
                                                 .arg(QLatin1String(c.condition))));
        EXPECT_EQ(rows, c.dates);
    }
}

// The query wizard writes its date conditions as CDate(field) against CDate('text'); both that and
// the date literals are a search in the date index, with the bounds in either order.
TEST_F(DateOrder, ADateRangeOnTheDateSlotIsASearchInTheDateIndex)
{
    const char* const conditions[] = {
        "CDate(SITLOG.F0) BETWEEN #12/01/23# AND #03/31/24#",
        "CDate(SITLOG.F0) BETWEEN CDate('03/31/24') AND CDate('12/01/23')",
        "CDate(SITLOG.F0) >= CDate('12/01/23') AND CDate(SITLOG.F0) < #4/1/2024#",
        "CDate(SITLOG.F0) = CDate('Feb 29, 2024')",
    };
    for (const char* condition : conditions) {
        SCOPED_TRACE(condition);
        const QString select =
            QStringLiteral("SELECT SITLOG.F0, BIRDS.F0 FROM sitlog INNER JOIN birds ON sitlog.recno = birds.link "
                           "WHERE %1")
                .arg(QLatin1String(condition));
        QStringList plan;
        for (const QVariantList& row :
             m_file.query(QStringLiteral("EXPLAIN QUERY PLAN ") + engine::dialect::translate(select)))
            plan << row.value(3).toString();
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_TRUE(
            plan.first().startsWith(QStringLiteral("SEARCH SITLOG USING INDEX SITLOG_If0 ("), Qt::CaseInsensitive))
            << plan.join(" | ").toStdString();
        EXPECT_NO_THROW(m_db->OpenRecordset(select));
    }
    EXPECT_EQ(column(*m_db, QStringLiteral("SELECT f0 FROM SITLOG WHERE CDate(f0) BETWEEN CDate('03/31/24') AND "
                                           "CDate('12/01/23') ORDER BY CDate(f0)")),
              (QStringList{"12/01/23", "12/01/23", "02/29/24", "03/31/24"}));
}

TEST(DateIndex, NewAndPackedFilesHaveItAndOlderFilesAreUpgradedWithTheirRecordsUnchanged)
{
    testsupport::TempDataFile file;
    EXPECT_EQ(indexSql(file, file.path()), engine::siteDateIndexStatement());
    EXPECT_EQ(version(file, file.path()), engine::kSchemaVersion);

    const QString old = file.filePath(QStringLiteral("old.mdb"));
    makeVersionOneFile(file, old);
    for (const Stored& row : kStored)
        file.queryFile(old, QStringLiteral("INSERT INTO SITLOG (f0, f8) VALUES (?, 'note')"),
                       {row.text ? QVariant(QString::fromUtf8(row.text)) : QVariant()});
    file.execFile(old, QStringLiteral("INSERT INTO BIRDS (LINK, f0, f4) VALUES (1, 'Barn Owl', 2);"
                                      "INSERT INTO VARS (VAR, VAL) VALUES ('f1-0name', 'Day');"
                                      "INSERT INTO QUERY (NAME, SQL) VALUES ('Owls', 'select * from birds')"));
    const QList<QVariantList> before = allRecords(file, old);

    // Packing a file opens it first, which upgrades it; the packed copy carries the new index.
    const QString packed = file.filePath(QStringLiteral("packed.mdb"));
    engine::compactDataFile(old, packed);
    for (const QString& path : QStringList{old, packed}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(version(file, path), engine::kSchemaVersion);
        EXPECT_EQ(indexSql(file, path), engine::siteDateIndexStatement());
        EXPECT_EQ(allRecords(file, path), before);
        EXPECT_EQ(file.queryFile(path, QStringLiteral("PRAGMA integrity_check")), (QList<QVariantList>{{"ok"}}));
    }
    auto db = engine::OpenDatabase(packed);
    EXPECT_EQ(column(*db, QStringLiteral("select f0 from SITLOG ORDER BY CDate(f0)")).mid(int(std::size(kStored)) - 6),
              (QStringList{"12/01/23", "12/01/23", "02/29/24", "03/31/24", "04/01/24", "12/31/29"}));
}

TEST(DateIndex, ImportBringsBothFilesUpToDate)
{
    testsupport::TempDataFile file(QStringLiteral("to.mdb"), false);
    const QString to = file.path();
    const QString from = file.filePath(QStringLiteral("from.mdb"));
    makeVersionOneFile(file, to);
    makeVersionOneFile(file, from);
    file.execFile(from, QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('12/31/99');"
                                       "INSERT INTO SITLOG (f0) VALUES ('01/01/00')"));
    auto destination = engine::OpenDatabase(to);
    auto source = engine::OpenDatabase(from);
    engine::importRecords(*destination, *source);
    EXPECT_EQ(column(*destination, QStringLiteral("select f0 from SITLOG ORDER BY CDate(f0)")),
              (QStringList{"12/31/99", "01/01/00"}));
    source->Close();
    destination->Close();
    for (const QString& path : QStringList{to, from}) {
        EXPECT_EQ(version(file, path), engine::kSchemaVersion);
        EXPECT_EQ(indexSql(file, path), engine::siteDateIndexStatement());
    }
}

TEST(DateIndex, AFileOfANewerVersionIsRefusedAndLeftAsItWas)
{
    testsupport::TempDataFile file;
    file.exec(QStringLiteral("PRAGMA user_version = %1").arg(engine::kSchemaVersion + 1));
    const QByteArray bytes = testsupport::TempDataFile::bytes(file.path());
    EXPECT_EQ(testsupport::engineErrorOf([&] { engine::OpenDatabase(file.path()); }),
              QStringLiteral("The file \"%1\" was made by a newer version of Avilog32 and cannot be opened.")
                  .arg(file.path()));
    EXPECT_EQ(testsupport::TempDataFile::bytes(file.path()), bytes);
}

// The date index holds only SQLite's own functions: the sqlite3 shell adds, changes and deletes
// site records of a new and of an upgraded file, and lists them by the same key as the program.
TEST(DateIndex, TheSqliteShellWritesNewAndUpgradedFiles)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/sqlite3")))
        GTEST_SKIP() << "no sqlite3 shell";
    testsupport::TempDataFile file;
    const QString upgraded = file.filePath(QStringLiteral("upgraded.mdb"));
    makeVersionOneFile(file, upgraded);
    file.execFile(upgraded, QStringLiteral("INSERT INTO SITLOG (f0, f1) VALUES ('05/01/99', 'Heath')"));
    engine::OpenDatabase(upgraded)->Close();
    ASSERT_EQ(version(file, upgraded), engine::kSchemaVersion);

    for (const QString& path : QStringList{file.path(), upgraded}) {
        SCOPED_TRACE(path.toStdString());
        const auto [ok, output] = shell(path,
                                        QStringLiteral("INSERT INTO SITLOG (f0, f1) VALUES ('03/01/24', 'Shell');"
                                                       "INSERT INTO SITLOG (f0, f1) VALUES ('07/04/76', 'Gone');"
                                                       "INSERT INTO SITLOG (f0, f1) VALUES ('not a date', 'Odd');"
                                                       "INSERT INTO SITLOG (f0, f1) VALUES ('01/05/2031', 'Later');"
                                                       "UPDATE SITLOG SET f0 = '11/30/23' WHERE f1 = 'Shell';"
                                                       "DELETE FROM SITLOG WHERE f1 = 'Gone';"
                                                       "PRAGMA integrity_check;"
                                                       "SELECT f0 FROM SITLOG ORDER BY %1, RECNO;")
                                            .arg(engine::dates::sortKeySql(QStringLiteral("f0"))));
        EXPECT_TRUE(ok) << output.toStdString();
        QStringList expected{"ok", "not a date"};
        if (path == upgraded)
            expected << "05/01/99";
        expected << "11/30/23"
                 << "01/05/2031";
        EXPECT_EQ(output.split(QLatin1Char('\n')), expected);
        auto db = engine::OpenDatabase(path);
        EXPECT_EQ(column(*db, QStringLiteral("select f0 from SITLOG ORDER BY CDate(f0)")), expected.mid(1));
    }
}

// A file of version 2, whose date index read only "mm/dd/yy", gets the index that reads both forms
// when it is opened, in one transaction, with its records unchanged.
TEST(DateIndex, AVersionTwoFileGetsTheIndexThatReadsFourYearDigits)
{
    testsupport::TempDataFile file;
    const QString old = file.filePath(QStringLiteral("two.mdb"));
    schema::createDataFile(old);
    // Version 2's key: the two-digit form only (its expression is not kept anywhere in the program).
    file.execFile(old, QStringLiteral("DROP INDEX SITLOG_If0;"
                                      "CREATE INDEX SITLOG_If0 ON SITLOG ((CASE WHEN f0 GLOB "
                                      "'[01][0-9]/[0-3][0-9]/[0-9][0-9]' THEN substr(f0, 7, 2) END));"
                                      "INSERT INTO SITLOG (f0) VALUES ('01/05/2031');"
                                      "INSERT INTO SITLOG (f0) VALUES ('12/31/29');"
                                      "INSERT INTO SITLOG (f0) VALUES ('05/04/1925');"
                                      "PRAGMA user_version = 2"));
    const QList<QVariantList> before = allRecords(file, old);
    auto db = engine::OpenDatabase(old);
    EXPECT_EQ(version(file, old), engine::kSchemaVersion);
    EXPECT_EQ(indexSql(file, old), engine::siteDateIndexStatement());
    EXPECT_EQ(allRecords(file, old), before);
    EXPECT_EQ(column(*db, QStringLiteral("select f0 from SITLOG ORDER BY CDate(f0)")),
              (QStringList{"05/04/1925", "12/31/29", "01/05/2031"}));
    db->Close();
    EXPECT_EQ(file.queryFile(old, QStringLiteral("PRAGMA integrity_check")), (QList<QVariantList>{{"ok"}}));
}

// The years at the ends of the two-digit window and of the years a record may have, stored as the
// site window stores them: they list in time order, and the date functions, date literals and the
// query wizard's conditions (CDate of the field against CDate of a text) read both forms.
TEST(DateYears, BothStoredFormsSortAndQueryAsDates)
{
    const int years[] = {2100, 1929, 2030, 1999, 1800, 2029, 2000, 1930}; // stored out of order
    testsupport::TempDataFile file;
    for (int year : years)
        file.query(QStringLiteral("INSERT INTO SITLOG (f0, f1) VALUES (?, ?)"),
                   {engine::dates::storedDate(QDate(year, 5, 18)), QString::number(year)});
    auto db = engine::OpenDatabase(file.path());
    EXPECT_EQ(column(*db, QStringLiteral("select f1 from SITLOG ORDER BY CDate(f0)")),
              (QStringList{"1800", "1929", "1930", "1999", "2000", "2029", "2030", "2100"}));
    for (int year : years) {
        SCOPED_TRACE(year);
        const QStringList one{QString::number(year)};
        for (const QString& condition :
             {QStringLiteral("Year(f0) = %1").arg(year), QStringLiteral("CDate(f0) = #5/18/%1#").arg(year),
              QStringLiteral("CDate(SITLOG.F0) = CDate('05/18/%1')").arg(year),
              QStringLiteral("DateValue(f0) = DateSerial(%1, 5, 18)").arg(year),
              QStringLiteral("Month(f0) = 5 And Day(f0) = 18 And Year(CDate(f0)) = %1").arg(year)}) {
            SCOPED_TRACE(condition.toStdString());
            EXPECT_EQ(column(*db, QStringLiteral("select f1 from SITLOG where ") + condition), one);
        }
    }
    EXPECT_EQ(column(*db, QStringLiteral("select f1 from SITLOG where CDate(SITLOG.F0) BETWEEN CDate('1/1/1929') "
                                         "AND CDate('12/31/2030') ORDER BY CDate(SITLOG.F0)")),
              (QStringList{"1929", "1930", "1999", "2000", "2029", "2030"}));
    EXPECT_EQ(column(*db, QStringLiteral("select f1 from SITLOG where CDate(f0) < #1/1/1930# ORDER BY CDate(f0)")),
              (QStringList{"1800", "1929"}));
    EXPECT_EQ(column(*db, QStringLiteral("select f1 from SITLOG where CDate(f0) > Date() ORDER BY CDate(f0)")).last(),
              QStringLiteral("2100"));
}

// The report and an export show a date value of a query in the form the file keeps dates.
TEST(CellText, DateValuesShowAsStoredDatesAndOtherValuesAsThemselves)
{
    const struct {
        Value value;
        const char* text;
    } cases[] = {
        {"2023-12-01", "12/01/23"},
        {"1999-12-31", "12/31/99"},
        {"2029-12-31", "12/31/29"},
        {"1776-07-04", "07/04/1776"}, // outside the two-digit window: four digits
        {"2030-01-01", "01/01/2030"},
        {"2024-02-29 07:05:00", "02/29/24 07:05:00"},
        {"1899-12-30 19:05:30", "19:05:30"}, // a time alone
        {"2023-02-30", "2023-02-30"},        // not a date: a text
        {"2023-12-01x", "2023-12-01x"},
        {"12/01/23", "12/01/23"},
        {"", ""},
        {Value(), ""},
        {Value(qint64(42)), "42"},
        {Value(2.5), "2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::cellText(c.value), QString::fromLatin1(c.text));
    }
    // A query's dates, through the engine.
    testsupport::TempDataFile file;
    file.exec(QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('12/01/23')"));
    auto db = engine::OpenDatabase(file.path());
    auto rs = db->OpenRecordset(QStringLiteral("SELECT CDate(f0), CDate(f0) + 31, DateAdd('h', 7, CDate(f0)), "
                                               "Format(CDate(f0), 'mmm d, yyyy'), f0 FROM SITLOG"));
    QStringList texts;
    for (int i = 0; i < rs->FieldCount(); ++i)
        texts << engine::cellText(rs->Fields(i));
    EXPECT_EQ(texts, (QStringList{"12/01/23", "01/01/24", "12/01/23 07:00:00", "Dec 1, 2023", "12/01/23"}));
}
