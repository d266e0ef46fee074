/*
 * Checks how the engine evaluates the old SQL dialect: its expressions, operators, functions,
 * aggregates and LIKE patterns, each run against a fresh database file. The SqlFunctions fixture
 * creates that file in a temporary directory for every test. valueOf wraps an expression as
 * "SELECT expression AS x" and returns the one value, and count returns a statement's row count.
 * The table-driven tests compare results through describe, so a value of the wrong kind fails even
 * when its text matches. Each loop turns an EngineError into a failure and moves on to the next
 * case. The other tests build their own tables, or the data file schema, and check aggregates,
 * report queries, field names and deletes.
 */
#include "core/data/Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "core/engine/SearchKey.h"

#include <QDate>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using engine::Value;

namespace {

// A value with its kind, so that a failure shows 12 and "12" apart.
std::string describe(const Value& value)
{
    // The checks run in the order Null, integer, number, then text. The label names the kind, so
    // integer 12, number 12 and text "12" all read differently in a failure message.
    if (value.isNull())
        return "Null";
    if (value.isInteger())
        return "integer " + value.toText().toStdString();
    // A number is written with 15 significant digits, so 2.5 reads "number 2.5" and 1234.57 reads
    // "number 1234.57". Doubles that differ only beyond that precision would describe alike.
    if (value.isNumber())
        return "number " + QString::number(value.toDouble(), 'g', 15).toStdString();
    return "text \"" + value.toText().toStdString() + "\"";
}

// Each test gets its own directory and its own newly created database, so tables made by one test
// never reach another.
class SqlFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the directory can't be made, the test stops here, before CreateDatabase is given a
        // path inside a directory that doesn't exist.
        ASSERT_TRUE(m_dir.isValid());
        m_db = engine::CreateDatabase(m_dir.filePath(QStringLiteral("functions.mdb")));
    }

    // The expression is pasted into the statement text as it stands, so quotes inside it must
    // already be written the dialect's way. A parse or evaluation error comes out of
    // OpenRecordset, MoveFirst or Fields as an EngineError, which the callers catch.
    Value valueOf(const QString& expression)
    {
        // The alias x is what lets the value be read by name below, whatever the expression is.
        auto rs = m_db->OpenRecordset(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS x"));
        rs->MoveFirst();
        return rs->Fields(QStringLiteral("x"));
    }

    // Rows of a statement, as the index panel counts them.
    qint64 count(const QString& sql, const QList<Value>& params = {})
    {
        auto rs = m_db->OpenRecordset(sql, params);
        // A result that is at both Bof and Eof has no rows, so 0 is returned without moving at
        // all.
        if (rs->Bof() && rs->Eof())
            return 0;
        // RecordCount is read only after MoveLast has moved to the last row, the order the comment
        // above takes the count in.
        rs->MoveLast();
        return rs->RecordCount();
    }

    // Members are destroyed in reverse order, so m_db is released before m_dir removes the
    // directory that holds its file.
    QTemporaryDir m_dir;
    std::shared_ptr<engine::Database> m_db;
};

// One table row: the expression as UTF-8 text, and the value it must give.
struct FunctionCase {
    const char* expression;
    // The expected value is built from a literal: a string for text, an int for an integer, a
    // double for a number, and Value() for Null. For example, 3 and 3.0 are different
    // expectations.
    Value expected;
};

// Dates come back as ISO text, such as "1997-02-03". The two-digit-year cases fix the cut-over: 29
// becomes 2029 and 30 becomes 1930. Text positions count characters, so 'äöü' has length 3.
const FunctionCase kFunctionCases[] = {
    // Texts, counted in characters.
    {"Left('abc', 2)", "ab"},
    {"left('äöü', 2)", "äö"},
    {"LEFT('abc', 9)", "abc"},
    {"Right('abc', 2)", "bc"},
    {"Right('äbc', 3)", "äbc"},
    {"Mid('abcdef', 2, 3)", "bcd"},
    {"Mid('abcdef', 4)", "def"},
    {"Mid('äöü', 2, 1)", "ö"},
    {"Mid('abc', 5)", ""},
    {"Len('äbc')", 3},
    {"Len('')", 0},
    {"UCase('äb')", "ÄB"},
    {"LCase('ÄB')", "äb"},
    {"'<' & Trim('  a b  ') & '>'", "<a b>"},
    {"'<' & LTrim('  a ') & '>'", "<a >"},
    {"'<' & RTrim(' a  ') & '>'", "< a>"},
    {"Left(12.0, 5)", "12"},
    {"InStr('Great Owl', 'owl')", 7},
    {"InStr(2, 'owl owl', 'OWL')", 5},
    {"InStr('abc', 'x')", 0},
    {"InStr('Bär', 'ÄR')", 2},
    {"InStr('abc', '')", 1},

    // Choices and conversions.
    {"IIf(1 = 1, 'yes', 'no')", "yes"},
    {"IIf(Null, 'yes', 'no')", "no"},
    {"IIf(0, 'yes', 'no')", "no"},
    {"Nz(Null, 'none')", "none"},
    {"Nz(Null)", ""},
    {"Nz('x', 'none')", "x"},
    {"Val('12abc')", 12},
    {"Val(' 1 000 ')", 1000},
    {"Val('-3.5e2x')", -350.0},
    {"Val('abc')", 0},
    {"Val('&H1F')", 31},
    {"Val('.5')", 0.5},
    {"CStr(12.0)", "12"},
    {"CStr(2.5)", "2.5"},
    {"CDbl('2.5')", 2.5},
    {"CInt(2.5)", 2},
    {"CInt(3.5)", 4},
    {"CLng('-7.5')", -8},

    // Dates as site records keep them, and as users type them.
    {"Year('02/03/97')", 1997},
    {"Month('2/3/1997')", 2},
    {"Day('1997-02-03')", 3},
    {"Year('12/31/29')", 2029},
    {"Year('1/1/30')", 1930},
    {"DateValue('2/3/97')", "1997-02-03"},
    {"DateValue('February 3, 1997')", "1997-02-03"},
    {"DateValue('1997-02-03 14:05:00')", "1997-02-03"},
    {"Year('no date')", Value()},

    // A Null argument gives Null.
    {"Left(Null, 1)", Value()},
    {"Mid(Null, 1)", Value()},
    {"Len(Null)", Value()},
    {"UCase(Null)", Value()},
    {"Trim(Null)", Value()},
    {"InStr(Null, 'a')", Value()},
    {"Val(Null)", Value()},
    {"CStr(Null)", Value()},
    {"Year(Null)", Value()},

    // The dialect's own literals and operators reach SQLite translated.
    {"#2/3/97#", "1997-02-03"},
    {"'a' & 'b'", "ab"},
    {"True", -1},
    {"\"it's\"", "it's"},
};

// The old dialect's operators: what each computes, and how they nest.
const FunctionCase kOperatorCases[] = {
    // "/" divides as floating point.
    {"-10 / -4", 2.5},
    {"7 / 2", 3.5},
    {"6 / 3", 2.0},
    {"'9' / 2", 4.5},
    {"Null / 2", Value()},

    // "\" and Mod round their operands half to even, then truncate; Mod has the dividend's sign.
    {"-10 \\ 4", -2},
    {"7.5 \\ 2", 4},
    {"6.5 \\ 2", 3},
    {"-7 \\ 2", -3},
    {"10 Mod 3", 1},
    {"-10 Mod 3", -1},
    {"10 Mod -3", 1},
    {"10.5 Mod 3", 1},
    {"11.5 mod 3", 0},
    {"5 Mod Null", Value()},

    // "^" is the power, above unary minus, and reads from the left.
    {"2 ^ 3", 8.0},
    {"2 ^ -1", 0.5},
    {"-2 ^ 2", -4.0},
    {"2 ^ 3 ^ 2", 64.0},

    // Precedence: ^, unary -, * /, \, Mod, + -, &, comparisons.
    {"2 + 3 * 4", 14},
    {"17 \\ 5 * 2", 1},
    {"7 Mod 4 \\ 2", 1},
    {"1 + 7 Mod 4", 4},
    {"-2 * 3 ^ 2", -18.0},
    {"1 + 2 & 'x'", "3x"},
    {"1 & 2 = '12'", -1},

    // "--" is two minus signs.
    {"30--7", 37},
    {"30 - -7", 37},
    {"- -3", 3},

    // True is -1, as the data file's flags store it.
    {"True", -1},
    {"False", 0},
    {"1 = 1", -1},
    {"1 = 2", 0},
    {"(1 < 2) = True", -1},
    {"2 > 1 = True", -1},
    {"Not (1 = 2)", -1},
    {"Not True", 0},
    {"True And False", 0},
    {"True Or False", -1},
    {"1 = 1 Xor 1 = 2", -1},
    {"True Eqv True", -1},
    {"False Imp Null", -1},
    {"True Imp Null", Value()},
    {"Null = Null", Value()},
    {"IIf(Null = 1, 'y', 'n')", "n"},
    {"IIf(1 = 1, 'y', 'n')", "y"},
    {"Null Is Null", -1},

    // "&" takes Null as an empty text; "+" joins two texts and keeps Null.
    {"'a' & Null", "a"},
    {"Null & 'a'", "a"},
    {"Null & Null", Value()},
    {"2.5 & ''", "2.5"},
    {"'a' + 'b'", "ab"},
    {"'a' + Null", Value()},
    {"'1' + 2", 3.0},
    {"'1' + '2'", "12"},
    {"1.5 + 1", 2.5},

    // Between takes its bounds in either order; a Null in an In list matches nothing.
    {"5 Between 10 And 1", -1},
    {"5 Between 1 And 4", 0},
    {"5 Between 2 * 5 And 1", -1},
    {"5 Not Between 2 * 5 And 1", 0},
    {"'m' Between 'z' And 'a'", -1},
    {"37 In (23, Null, 45)", 0},
    {"23 In (23, Null, 45)", -1},
    {"37 Not In (23, Null, 45)", -1},
    {"Null In (1, 2)", Value()},

    // Dates take part in arithmetic as days and compare as dates.
    {"#1/1/2017# + 27", "2017-01-28"},
    {"27 + #1/1/2017#", "2017-01-28"},
    {"#1/28/2017# - 27", "2017-01-01"},
    {"#1/28/2017# - #1/1/2017#", 27.0},
    {"#1/1/2017# + 0.5", "2017-01-01 12:00:00"},
    {"#1/1/2017 18:00# - #1/1/2017 6:00#", 0.5},
    {"#1/1/2017# + 27 = #1/28/2017#", -1},
    {"#1/2/2017# > #12/31/2016#", -1},
    {"#7:00:00 AM#", "1899-12-30 07:00:00"},
    {"#13:10:00# + 1", "1899-12-31 13:10:00"},
    {"DateDiff('d', Date() - 30, Date())", 30},
    {"Date() - 30 < Date()", -1},
    {"10 - 4", 6},
    {"'5' - 2", 3.0},
    {"Null - 2", Value()},

    // CStr writes large and small numbers with an exponent.
    {"CStr(1E16)", "1E+16"},
    {"CStr(1.5E-12)", "1.5E-12"},
    {"CStr(123456789012345)", "123456789012345"},
    {"CStr(0.0001)", "0.0001"},
    {"1E16 & ''", "1E+16"},
};

// The functions of the old dialect that SQLite has not, or has by the same name with another meaning.
const FunctionCase kMoreFunctionCases[] = {
    {"IsNull(Null)", -1},
    {"IsNull('')", 0},
    {"Int(-2.5)", -3.0},
    {"Fix(-2.5)", -2.0},
    {"Int(7)", 7},
    {"Int('7.9')", 7},
    {"Sgn(-4)", -1},
    {"Str(5)", " 5"},
    {"Str(-5)", "-5"},
    {"Asc('A')", 65},
    {"Chr(65)", "A"},
    {"'<' & Space(3) & '>'", "<   >"},
    {"String(3, 'xy')", "xxx"},
    {"String(2, 65)", "AA"},
    {"StrComp('a', 'A')", 0},
    {"StrComp('a', 'A', 0)", 1},
    {"StrComp('a', 'b')", -1},
    {"InStr(1, 'aXa', 'x', 0)", 0},
    {"InStr(1, 'aXa', 'x', 1)", 2},
    {"Replace('Owl owl OWL', 'owl', 'Jay')", "Jay Jay Jay"},
    {"Replace('Owl owl OWL', 'owl', 'Jay', 1, 2)", "Jay Jay OWL"},
    {"Replace('Owl owl OWL', 'owl', 'Jay', 5)", "Jay Jay"},
    {"Replace('Owl owl', 'owl', 'Jay', 1, -1, 0)", "Owl Jay"},
    {"Replace('abc', '', 'x')", "abc"},

    {"Format(12345.6789, 'Standard')", "12,345.68"},
    {"Format(-12345.6789, 'Fixed')", "-12345.68"},
    {"Format(0.256, 'Percent')", "25.60%"},
    {"Format(1234.5, 'Currency')", "$1,234.50"},
    {"Format(3.14159, '0.00')", "3.14"},
    {"Format(2.5, '0')", "3"},
    {"Format(0.125, '0.00')", "0.13"},
    {"Format(1234.5, '#,##0.0')", "1,234.5"},
    {"Format(0.5, '#.00')", ".50"},
    {"Format(-3, '0.0')", "-3.0"},
    {"Format(7, '000')", "007"},
    {"Format(-3, '0;(0)')", "(3)"},
    {"Format(12, '0 \"birds\"')", "12 birds"},
    {"Format(#1/28/2017#, 'yyyy')", "2017"},
    {"Format(#1/28/2017#, 'mmm')", "Jan"},
    {"Format(#1/28/2017#, 'Short Date')", "1/28/2017"},
    {"Format(#1/28/2017#, 'Long Date')", "Saturday, January 28, 2017"},
    {"Format(#1/28/2017#, 'Medium Date')", "28-Jan-17"},
    {"Format(#1/28/2017 14:05#, 'hh:nn AM/PM')", "02:05 PM"},
    {"Format(#1/28/2017 14:05#, 'h:mm')", "14:05"},
    {"Format('02/03/97', 'mmmm d, yyyy')", "February 3, 1997"},
    {"Format('02/03/97', 'mm/dd/yy')", "02/03/97"},
    {"Format('abc', 'Standard')", "abc"},
    {"Format(5)", "5"},
    {"Format(Null, '0')", Value()},
    {"Format(#7:05:00 PM#)", "7:05:00 PM"},
    {"Format(#1/28/2017 7:05 PM#)", "1/28/2017 7:05:00 PM"},
    {"Format(#1/28/2017#)", "1/28/2017"},

    {"CDate('2/3/97')", "1997-02-03"},
    {"CDate(42763)", "2017-01-28"},
    {"CDate(42763.5)", "2017-01-28 12:00:00"},
    {"DateAdd('d', 27, #1/1/2017#)", "2017-01-28"},
    {"DateAdd('m', 1, #1/31/2017#)", "2017-02-28"},
    {"DateAdd('yyyy', -1, '02/29/96')", "1995-02-28"},
    {"DateAdd('h', 2, #1/1/2017 23:00#)", "2017-01-02 01:00:00"},
    {"DateAdd('ww', 1, '12/28/16')", "2017-01-04"},
    {"DateDiff('d', #1/1/2017#, #1/28/2017#)", 27},
    {"DateDiff('d', #1/28/2017#, #1/1/2017#)", -27},
    {"DateDiff('m', #1/31/2017#, #2/1/2017#)", 1},
    {"DateDiff('yyyy', #12/31/2016#, #1/1/2017#)", 1},
    {"DateDiff('ww', #1/1/2017#, #1/15/2017#)", 2},
    {"DateDiff('w', #1/1/2017#, #1/14/2017#)", 1},
    {"DateDiff('h', #1/1/2017 23:59#, #1/2/2017#)", 1},
    {"DatePart('m', #1/28/2017#)", 1},
    {"DatePart('q', #8/28/2017#)", 3},
    {"DatePart('w', #1/28/2017#)", 7},
    {"DatePart('y', #2/1/2017#)", 32},
    {"DatePart('ww', #1/7/2017#)", 1},
    {"DatePart('ww', #1/8/2017#)", 2},
    {"DateSerial(2017, 13, 1)", "2018-01-01"},
    {"DateSerial(2017, 3, 0)", "2017-02-28"},
    {"DateSerial(97, 2, 3)", "1997-02-03"},
    {"Weekday(#1/28/2017#)", 7},
    {"Weekday('1/1/2017')", 1},
    {"DateAdd('d', 1, Null)", Value()},
    // Rounding half to even, to a number of decimals.
    {"Round(2.5)", 2.0},
    {"Round(3.5)", 4.0},
    {"Round(-2.5)", -2.0},
    {"Round(1234.5678, 2)", 1234.57},
    {"Round(0.125, 2)", 0.12},
    {"Round(7)", 7},
    {"Round('2.45', 1)", 2.4},
    {"Round(Null, 2)", Value()},
    // The parts of a time of day.
    {"Hour(#7:05:30 PM#)", 19},
    {"Minute(#7:05:30 PM#)", 5},
    {"Second('1997-02-03 14:05:09')", 9},
    {"Hour('2:15 PM')", 14},
    {"Hour(#2/3/97#)", 0},
    {"Minute('soon')", Value()},
};

} // namespace

// SCOPED_TRACE puts the expression on every failure in the loop. The catch records the engine's
// own message as a failure, so one refused expression doesn't hide the cases after it.
TEST_F(SqlFunctions, GiveTheOldEnginesResults)
{
    for (const FunctionCase& c : kFunctionCases) {
        SCOPED_TRACE(c.expression);
        try {
            EXPECT_EQ(describe(valueOf(QString::fromUtf8(c.expression))), describe(c.expected));
        } catch (const engine::EngineError& error) {
            ADD_FAILURE() << error.text().toStdString();
        }
    }
}

// The same loop as above, over the operator table.
TEST_F(SqlFunctions, OperatorsComputeWhatTheOldDialectComputes)
{
    for (const FunctionCase& c : kOperatorCases) {
        SCOPED_TRACE(c.expression);
        try {
            EXPECT_EQ(describe(valueOf(QString::fromUtf8(c.expression))), describe(c.expected));
        } catch (const engine::EngineError& error) {
            ADD_FAILURE() << error.text().toStdString();
        }
    }
}

// The same loop again, over the table of further functions. Format's expected texts such as
// "$1,234.50" and "Saturday, January 28, 2017" are written in US English.
TEST_F(SqlFunctions, TheOldDialectsOtherFunctions)
{
    for (const FunctionCase& c : kMoreFunctionCases) {
        SCOPED_TRACE(c.expression);
        try {
            EXPECT_EQ(describe(valueOf(QString::fromUtf8(c.expression))), describe(c.expected));
        } catch (const engine::EngineError& error) {
            ADD_FAILURE() << error.text().toStdString();
        }
    }
}

// Each name is turned into a key twice, once by the C++ function and once through the SQL function
// SearchKey. Both results must equal the expected key.
TEST_F(SqlFunctions, SearchKeyOfPlainAndOtherNamesAlikeInTheProgramAndInSql)
{
    // Plain ASCII takes a shorter way than the rest: both give the same keys.
    const struct {
        QString name;
        QString key;
    } cases[] = {
        {QStringLiteral("Mallard"), QStringLiteral("Mallard")},
        {QStringLiteral("Cooper's Hawk"), QStringLiteral("Coopers Hawk")},
        {QStringLiteral("`a'b'"), QStringLiteral("ab")},
        {QString(), QString()},
        {QStringLiteral("Ñandú común"), QStringLiteral("Nandu comun")},
        {QStringLiteral("O’Brien's Ibis"), QStringLiteral("OBriens Ibis")},
        {QStringLiteral("ガン"), QStringLiteral("ガン")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(engine::searchKey(c.name), c.key);
        // Single quotes are doubled so the name can sit inside a SQL text literal. For example,
        // Cooper's Hawk becomes 'Cooper''s Hawk'. The curly apostrophe in O’Brien is a different
        // character and is left as it is.
        QString literal = c.name;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        EXPECT_EQ(valueOf(QStringLiteral("SearchKey('%1')").arg(literal)).toText(), c.key);
    }
    // A number argument is accepted and comes back as the text "12", not as an integer.
    EXPECT_EQ(describe(valueOf(QStringLiteral("SearchKey(12)"))), describe(Value(QStringLiteral("12"))));
}

TEST_F(SqlFunctions, NowAndDateAreLocalTime)
{
    // The date is read before and after the query, so a test that runs across midnight still
    // passes with either day.
    const QDate before = QDate::currentDate();
    const QString date = valueOf(QStringLiteral("Date()")).toText();
    const QString now = valueOf(QStringLiteral("Now()")).toText();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(date == engine::dates::isoDate(before) || date == engine::dates::isoDate(after)) << date.toStdString();
    EXPECT_TRUE(now.startsWith(engine::dates::isoDate(before)) || now.startsWith(engine::dates::isoDate(after)))
        << now.toStdString();
    // 19 characters is the length of "yyyy-MM-dd hh:mm:ss", so Now() carries a time as well as the
    // date.
    EXPECT_EQ(now.size(), 19);
    EXPECT_EQ(valueOf(QStringLiteral("Year(Now())")).toInteger(), after.year());
}

TEST_F(SqlFunctions, TimeIsTheTimeOfDayOnDayZero)
{
    // Time() is a time of day placed on 1899-12-30, the same day zero that #7:00:00 AM# gives in
    // the operator table.
    const QString time = valueOf(QStringLiteral("Time()")).toText();
    EXPECT_TRUE(time.startsWith(QStringLiteral("1899-12-30 "))) << time.toStdString();
    EXPECT_EQ(time.size(), 19);
    // The hour is read on both sides of the query, so a change of hour between the readings can't
    // fail the test.
    const qint64 before = QTime::currentTime().hour();
    const qint64 hour = valueOf(QStringLiteral("Hour(Time())")).toInteger();
    const qint64 after = QTime::currentTime().hour();
    EXPECT_TRUE(hour == before || hour == after) << hour;
}

// First and Last take the records as they are read (a Null too); Var and StDev are those of a
// sample and leave Nulls out.
TEST_F(SqlFunctions, FirstLastVarAndStDevOverTheRecords)
{
    // RECNO is an integer primary key and the rows are inserted in the order listed, so First and
    // Last see the values in that order.
    m_db->Execute(QStringLiteral("CREATE TABLE T (RECNO INTEGER PRIMARY KEY, g INTEGER, n REAL)"));
    const struct {
        int group;
        Value number;
    } rows[] = {{1, 2}, {1, 4}, {1, Value()}, {1, 4}, {1, 4},       {1, 5},
                {1, 5}, {1, 7}, {1, 9},       {2, 3}, {3, Value()}, {3, Value()}};
    // For group 1, the 8 non-Null values 2,4,4,4,5,5,7,9 have mean 5. Their squared deviations sum
    // to 32, and 32/7 = 4.571428571428571, the expected Var. Its square root, 2.138089935299395,
    // is the expected StDev.
    for (const auto& row : rows)
        m_db->Execute(QStringLiteral("INSERT INTO T (g, n) VALUES (?, ?)"), {row.group, row.number});
    // Group 2 has a single value, so the sample Var and StDev are Null. Group 3 holds only Nulls
    // and group 4 has no rows, so First and Last give Null there. Last(g) over the whole table is
    // the g of the last row inserted, 3.
    const struct {
        const char* select;
        QStringList values;
    } cases[] = {
        {"SELECT First(n), Last(n), Var(n), StDev(n), Count(n) FROM T WHERE g = 1",
         {"2", "9", "4.571428571428571", "2.138089935299395", "8"}},
        {"SELECT First(n), Last(n), Var(n), StDev(n) FROM T WHERE g = 2", {"3", "3", "<Null>", "<Null>"}},
        {"SELECT First(n), Last(n), Var(n), StDev(n) FROM T WHERE g = 3", {"<Null>", "<Null>", "<Null>", "<Null>"}},
        {"SELECT First(n), Last(n) FROM T WHERE g = 4", {"<Null>", "<Null>"}},
        {"SELECT Last(g) FROM T", {"3"}},
        {"SELECT g, Round(StDev(n), 3) FROM T GROUP BY g ORDER BY g", {"1", "2.138"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        auto rs = m_db->OpenRecordset(QString::fromLatin1(c.select));
        QStringList values;
        // Every column is written as text. Numbers use 16 significant digits, so an integer 8 also
        // prints as "8" and the variance matches the expected text exactly.
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const Value value = rs->Fields(i);
            values << (value.isNull()     ? QStringLiteral("<Null>")
                       : value.isNumber() ? QString::number(value.toDouble(), 'g', 16)
                                          : value.toText());
        }
        EXPECT_EQ(values, c.values);
    }
    // The error may come from opening the recordset or from MoveLast. EXPECT_THROW accepts an
    // EngineError from either call.
    EXPECT_THROW(m_db->OpenRecordset(QStringLiteral("SELECT StDev('a') FROM T"))->MoveLast(), engine::EngineError);
}

// Each expression must throw an EngineError whose text contains the given word. This is how the
// test checks that the message names the function, the argument or the kind of error.
TEST_F(SqlFunctions, RefuseArgumentsWithASentence)
{
    struct Case {
        const char* expression;
        const char* mustMention;
    } const cases[] = {
        {"Mid('abc', 0)", "Mid"},
        {"Left('abc', -1)", "Left"},
        {"Left('abc', 'x')", "Left"},
        {"CInt(40000)", "CInt"},
        {"CLng(3000000000)", "CLng"},
        {"CDbl('abc')", "abc"},
        {"InStr(0, 'abc', 'a')", "InStr"},
        {"1 / 0", "Division by zero"},
        {"5 \\ 0.4", "Division by zero"},
        {"5 Mod 0", "Division by zero"},
        {"'a' / 2", "Type mismatch"},
        {"'a' + 2", "Type mismatch"},
        {"(-8) ^ 0.5", "^"},
        {"'a' - 1", "Type mismatch"},
        {"#1/1/2017# + 'x'", "Type mismatch"},
        {"#12/31/9999# + 1", "9999"},
        {"Format(1, 2, 3)", "Format"},
        {"substr('abc', 1)", "substr"},
        {"Choose(1, 'a')", "Choose"},
        {"Round(1.5, -1)", "Round"},
        {"Time(1)", "Time"},
        {"DateAdd('x', 1, #1/1/97#)", "interval"},
        {"DateDiff('d', 'soon', #1/1/97#)", "soon"},
        {"Chr(-1)", "Chr"},
        {"InStr(1, 'a', 'b', 5)", "compare"},
    };
    // If valueOf returns a value instead of throwing, that case counts as a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            valueOf(QString::fromUtf8(c.expression));
            ADD_FAILURE() << "no EngineError";
        } catch (const engine::EngineError& error) {
            EXPECT_TRUE(error.text().contains(QString::fromUtf8(c.mustMention))) << error.text().toStdString();
        }
    }
}

TEST_F(SqlFunctions, LikeUsesTheOldPatternsForLiteralAndBoundPatterns)
{
    // f0 compares without regard to letter case. The five names plus one Null row give the counts
    // below. For example, '*owl*' matches Great Horned Owl and barn owl, and "not like" leaves
    // three, with the Null row in neither.
    m_db->Execute(QStringLiteral("CREATE TABLE T (RECNO INTEGER PRIMARY KEY AUTOINCREMENT, f0 TEXT COLLATE NOCASE)"));
    for (const char* name : {"Great Horned Owl", "barn owl", "O'Brien's Warbler", "Blue Jay", "Grünspecht"})
        m_db->Execute(QStringLiteral("INSERT INTO T (f0) VALUES (?)"), {QString::fromUtf8(name)});
    m_db->Execute(QStringLiteral("INSERT INTO T (f0) VALUES (NULL)"));

    struct Case {
        const char* sql;
        QList<Value> params;
        qint64 expected;
    } const cases[] = {
        {"select * from T where [f0] like '*owl*';", {}, 2},
        {"select * from T where [f0] like '*o''b*';", {}, 1},
        {"select * from T where [f0] like ?", {"*GRÜN*"}, 1},
        {"select * from T where [f0] like '*' & ? & '*'", {"OWL"}, 2},
        {"select * from T where [f0] like ?", {"[!b]*"}, 3},
        {"select * from T where [f0] like ?", {"*[*]*"}, 0},
        {"select * from T where [f0] like '**';", {}, 5}, // an empty search: every record but Null
        {"select * from T where [f0] not like '*owl*'", {}, 3},
        {"select * from T where [f0] like '%owl%'", {}, 0}, // "%" is an ordinary character
    };
    // The pattern "[!b]*" drops both barn owl and Blue Jay, because the column is NOCASE. The
    // pattern "*[*]*" looks for a literal star, which no name contains.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(count(QString::fromUtf8(c.sql), c.params), c.expected);
    }

    // Ordered without regard to case, the first two names are barn owl and Blue Jay, so the last
    // row of the TOP 2 result is Blue Jay.
    auto top = m_db->OpenRecordset(QStringLiteral("SELECT TOP 2 f0 FROM T WHERE f0 IS NOT NULL ORDER BY f0"));
    top->MoveLast();
    EXPECT_EQ(top->RecordCount(), 2);
    EXPECT_EQ(top->Fields(0).toText(), QStringLiteral("Blue Jay"));
}

// Queries a bird log's reports are made of: labels joined with &, counts per visit, the last 30 days,
// months.
TEST_F(SqlFunctions, ReportQueriesOverALog)
{
    // createDataFileSchema makes the SITLOG and BIRDS tables. Each site is stored with its date
    // counted back from today. The site gets as many BIRDS rows as listed, numbered 1 up in f4.
    schema::createDataFileSchema(*m_db);
    const QDate today = QDate::currentDate();
    const struct {
        int daysAgo;
        const char* place;
        const char* note; // Null when none
        int birds;
    } sites[] = {{5, "Marsh", nullptr, 3}, {100, "Heath", "windy", 1}, {40, "Marsh", "rain", 2}};
    for (const auto& site : sites) {
        m_db->Execute(QStringLiteral("INSERT INTO SITLOG (f0, f1, f2) VALUES (?, ?, ?)"),
                      {engine::dates::storedDate(today.addDays(-site.daysAgo)), QString::fromLatin1(site.place),
                       site.note ? Value(QString::fromLatin1(site.note)) : Value()});
        // The new site's RECNO is read back with max(RECNO) after each insert, and becomes the
        // LINK of its birds.
        auto last = m_db->OpenRecordset(QStringLiteral("SELECT max(RECNO) AS n FROM SITLOG"));
        last->MoveFirst();
        for (int b = 0; b < site.birds; ++b)
            m_db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK, f0, f4) VALUES (?, 'Owl', ?)"),
                          {last->Fields(QStringLiteral("n")), Value(qint64(b + 1))});
    }
    // Only the first field of each row is collected, with Null shown as "<Null>".
    auto column = [&](const QString& sql) {
        QStringList values;
        auto rs = m_db->OpenRecordset(sql);
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            values << (rs->Fields(0).isNull() ? QStringLiteral("<Null>") : rs->Fields(0).toText());
        return values;
    };
    // The first site has no note, and & takes that Null as empty text, so the result is "Marsh: "
    // rather than Null.
    EXPECT_EQ(column(QStringLiteral("SELECT SITLOG.F1 & ': ' & SITLOG.F2 FROM SITLOG ORDER BY RECNO")),
              (QStringList{"Marsh: ", "Heath: windy", "Marsh: rain"}));
    EXPECT_EQ(
        column(QStringLiteral("SELECT SITLOG.F1 & ' (' & Count(*) & ' birds)' FROM SITLOG INNER JOIN BIRDS "
                              "ON SITLOG.RECNO = BIRDS.LINK GROUP BY SITLOG.RECNO, SITLOG.F1 ORDER BY SITLOG.RECNO")),
        (QStringList{"Marsh (3 birds)", "Heath (1 birds)", "Marsh (2 birds)"}));
    // Only the site from 5 days ago falls within the last 30 days. The sites from 40 and 100 days
    // ago are left out.
    EXPECT_EQ(column(QStringLiteral("SELECT F1 FROM SITLOG WHERE DateValue(F0) >= Date() - 30")),
              (QStringList{"Marsh"}));
    // The bounds are given high first, and Between accepts them in that order. Only the site from
    // 40 days ago lies between 10 and 60 days, so the count is 1.
    EXPECT_EQ(column(QStringLiteral("SELECT Count(*) FROM SITLOG WHERE DateDiff('d', F0, Date()) Between 60 And 10")),
              (QStringList{"1"}));
    EXPECT_EQ(column(QStringLiteral("SELECT Sum(F4) / 4, Count(*) \\ 4 FROM BIRDS")), (QStringList{"2.5"}));
    // The expected text is built with the C locale, which gives English month abbreviations
    // whatever the default locale is.
    EXPECT_EQ(column(QStringLiteral("SELECT Format(F0, 'mmm yyyy') FROM SITLOG ORDER BY RECNO")).first(),
              QLocale::c().toString(today.addDays(-5), QStringLiteral("MMM yyyy")));
}

TEST_F(SqlFunctions, TheWizardsQueryRunsAfterItsRemarks)
{
    schema::createDataFileSchema(*m_db);
    // The date is stored as the text '02/03/97'. Every bird below links to this one site.
    m_db->Execute(QStringLiteral("INSERT INTO SITLOG (f0, f1) VALUES ('02/03/97', 'Marsh')"));
    auto sites = m_db->OpenRecordset(QStringLiteral("SELECT max(RECNO) AS n FROM SITLOG"));
    sites->MoveFirst();
    const Value site = sites->Fields(QStringLiteral("n"));
    const char* const birds[][2] = {{"Barn Owl", "3"}, {"Great Horned Owl", "1"}, {"Blue Jay", "5"}, {"Mallard", "12"}};
    for (const auto& bird : birds) {
        // Of the f4 values 3, 1, 5 and 12, Barn Owl and Blue Jay fall between 2 and 10, and Great
        // Horned Owl matches '*Owl*', so Mallard alone is left out.
        m_db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK, f0, f4) VALUES (?, ?, ?)"),
                      {site, QString::fromUtf8(bird[0]), QString::fromLatin1(bird[1]).toDouble()});
    }
    // The text after the last "#" of the wizard's saved query, line breaks as it writes them.
    const QString statement = QStringLiteral(
        "\r\nSELECT \r\nSITLOG.F0 AS [Date], \r\nBIRDS.F0 AS [English], \r\nBIRDS.F4 AS [Number]\r\n"
        "FROM sitlog INNER JOIN birds ON sitlog.recno = birds.link\r\nWHERE BIRDS.F4 BETWEEN 2 AND 10\r\n"
        "OR BIRDS.F0 LIKE '*Owl*'\r\n");
    // The statement starts with a line break, uses \r\n line ends and lower-case table names, and
    // still opens.
    auto rs = m_db->OpenRecordset(statement);
    // The column names are the bracketed aliases, not F0 or F4.
    EXPECT_EQ(rs->FieldName(0), QStringLiteral("Date"));
    EXPECT_EQ(rs->FieldName(1), QStringLiteral("English"));
    EXPECT_EQ(rs->FieldName(2), QStringLiteral("Number"));
    QStringList found;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        found << rs->Fields(QStringLiteral("English")).toText();
    // The query has no ORDER BY, so the names are sorted before they are compared.
    found.sort();
    EXPECT_EQ(found, QStringList({"Barn Owl", "Blue Jay", "Great Horned Owl"}));

    // "delete * from" is the dialect's form of DELETE. The count then confirms that no bird of the
    // site is left.
    m_db->Execute(QStringLiteral("delete * from BIRDS"));
    EXPECT_EQ(count(QStringLiteral("select * from BIRDS where LINK = ") + site.toText()), 0);
}
