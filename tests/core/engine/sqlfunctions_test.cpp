#include "core/data/Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using engine::Value;

namespace {

// A value with its kind, so that a failure shows 12 and "12" apart.
std::string describe(const Value& value)
{
    if (value.isNull())
        return "Null";
    if (value.isInteger())
        return "integer " + value.toText().toStdString();
    if (value.isNumber())
        return "number " + QString::number(value.toDouble(), 'g', 15).toStdString();
    return "text \"" + value.toText().toStdString() + "\"";
}

class SqlFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = engine::CreateDatabase(m_dir.filePath(QStringLiteral("functions.mdb")));
    }

    Value valueOf(const QString& expression)
    {
        auto rs = m_db->OpenRecordset(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS x"));
        rs->MoveFirst();
        return rs->Fields(QStringLiteral("x"));
    }

    // Rows of a statement, as the index panel counts them.
    qint64 count(const QString& sql, const QList<Value>& params = {})
    {
        auto rs = m_db->OpenRecordset(sql, params);
        if (rs->Bof() && rs->Eof())
            return 0;
        rs->MoveLast();
        return rs->RecordCount();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<engine::Database> m_db;
};

struct FunctionCase {
    const char* expression;
    Value expected;
};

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
    {"True", 1},
    {"\"it's\"", "it's"},
};

} // namespace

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

TEST_F(SqlFunctions, NowAndDateAreLocalTime)
{
    const QDate before = QDate::currentDate();
    const QString date = valueOf(QStringLiteral("Date()")).toText();
    const QString now = valueOf(QStringLiteral("Now()")).toText();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(date == engine::dates::isoDate(before) || date == engine::dates::isoDate(after)) << date.toStdString();
    EXPECT_TRUE(now.startsWith(engine::dates::isoDate(before)) || now.startsWith(engine::dates::isoDate(after)))
        << now.toStdString();
    EXPECT_EQ(now.size(), 19);
    EXPECT_EQ(valueOf(QStringLiteral("Year(Now())")).toInteger(), after.year());
}

TEST_F(SqlFunctions, RefuseArgumentsWithASentence)
{
    struct Case {
        const char* expression;
        const char* mustMention;
    } const cases[] = {
        {"Mid('abc', 0)", "Mid"},       {"Left('abc', -1)", "Left"}, {"Left('abc', 'x')", "Left"},
        {"CInt(40000)", "CInt"},        {"CLng(3000000000)", "CLng"}, {"CDbl('abc')", "abc"},
        {"InStr(0, 'abc', 'a')", "InStr"},
    };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(count(QString::fromUtf8(c.sql), c.params), c.expected);
    }

    auto top = m_db->OpenRecordset(QStringLiteral("SELECT TOP 2 f0 FROM T WHERE f0 IS NOT NULL ORDER BY f0"));
    top->MoveLast();
    EXPECT_EQ(top->RecordCount(), 2);
    EXPECT_EQ(top->Fields(0).toText(), QStringLiteral("Blue Jay"));
}

TEST_F(SqlFunctions, TheWizardsQueryRunsAfterItsRemarks)
{
    schema::createDataFileSchema(*m_db);
    m_db->Execute(QStringLiteral("INSERT INTO SITLOG (f0, f1) VALUES ('02/03/97', 'Marsh')"));
    auto sites = m_db->OpenRecordset(QStringLiteral("SELECT max(RECNO) AS n FROM SITLOG"));
    sites->MoveFirst();
    const Value site = sites->Fields(QStringLiteral("n"));
    const char* const birds[][2] = {{"Barn Owl", "3"}, {"Great Horned Owl", "1"}, {"Blue Jay", "5"}, {"Mallard", "12"}};
    for (const auto& bird : birds) {
        m_db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK, f0, f4) VALUES (?, ?, ?)"),
                      {site, QString::fromUtf8(bird[0]), QString::fromLatin1(bird[1]).toDouble()});
    }
    // The text after the last "#" of the wizard's saved query, line breaks as it writes them.
    const QString statement = QStringLiteral(
        "\r\nSELECT \r\nSITLOG.F0 AS [Date], \r\nBIRDS.F0 AS [English], \r\nBIRDS.F4 AS [Number]\r\n"
        "FROM sitlog INNER JOIN birds ON sitlog.recno = birds.link\r\nWHERE BIRDS.F4 BETWEEN 2 AND 10\r\n"
        "OR BIRDS.F0 LIKE '*Owl*'\r\n");
    auto rs = m_db->OpenRecordset(statement);
    EXPECT_EQ(rs->FieldName(0), QStringLiteral("Date"));
    EXPECT_EQ(rs->FieldName(1), QStringLiteral("English"));
    EXPECT_EQ(rs->FieldName(2), QStringLiteral("Number"));
    QStringList found;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        found << rs->Fields(QStringLiteral("English")).toText();
    found.sort();
    EXPECT_EQ(found, QStringList({"Barn Owl", "Blue Jay", "Great Horned Owl"}));

    m_db->Execute(QStringLiteral("delete * from BIRDS"));
    EXPECT_EQ(count(QStringLiteral("select * from BIRDS where LINK = ") + site.toText()), 0);
}
