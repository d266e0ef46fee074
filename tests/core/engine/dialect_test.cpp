/*
 * Tests the statement tools of the engine. engine::dialect::translate rewrites statements of the
 * program's dialect into SQLite's text, and engine::dialect::tokenize splits dialect text into
 * tokens. engine::sqltext splits SQLite's own text by SQLite's rules. translate is checked against
 * a table of input and expected output and against inputs it must refuse with a sentence. The
 * tokenizers are checked for the kinds and texts they report and for positions that cover the
 * source end to end.
 */
#include "core/engine/Dialect.h"
#include "core/engine/EngineError.h"

#include <gtest/gtest.h>

using engine::dialect::tokenize;
using engine::dialect::TokenKind;
using engine::dialect::translate;

namespace {

// One translation case: what names it in the trace, input is the dialect text, and expected is
// SQLite text that must match exactly, blanks and line ends included.
struct Translation {
    const char* what;
    const char* input;
    const char* expected;
};

// The statements the program sends, and the corners of the old dialect.
const Translation kTranslations[] = {
    // Statements of the index panels, the saved queries and the maintenance commands.
    {"full site list", "select * from SITLOG ORDER BY f3", "select * from SITLOG ORDER BY f3"},
    {"birds of a site", "select * from BIRDS where LINK = 5", "select * from BIRDS where LINK = 5"},
    {"birds of no site", "select * from BIRDS where LINK = -1", "select * from BIRDS where LINK = -1"},
    {"search with a doubled quote", "select * from SITLOG where [f3] like '*o''b*';",
     "select * from SITLOG where \"f3\" like '*o''b*';"},
    {"search with a bound text", "select * from BIRDS where [f0] like '*' & ? & '*';",
     "select * from BIRDS where \"f0\" like avl_cat(avl_cat('*' , ?) , '*');"},
    {"delete star", "delete * from QUERY", "delete from QUERY"},
    {"delete star without blank", "DELETE *FROM VARS WHERE VAR = 'x'", "DELETE FROM VARS WHERE VAR = 'x'"},
    {"delete table star", "DELETE QUERY.* FROM QUERY", "DELETE FROM QUERY"},
    {"delete bracketed table star", "DELETE [QUERY].* FROM [QUERY] WHERE NAME = 'a'",
     "DELETE FROM \"QUERY\" WHERE NAME = 'a'"},
    {"plain delete", "delete from QUERY", "delete from QUERY"},
    {"wizard's query after the last #",
     "\r\nSELECT \r\nSITLOG.F0 AS [Date], \r\nBIRDS.F0 AS [English], \r\nBIRDS.F4 AS [Number]\r\n"
     "FROM sitlog INNER JOIN birds ON sitlog.recno = birds.link\r\nWHERE BIRDS.F4 BETWEEN 2 AND 10\r\n"
     "OR BIRDS.F0 LIKE '*Owl*'\r\n",
     "\r\nSELECT \r\nSITLOG.F0 AS \"Date\", \r\nBIRDS.F0 AS \"English\", \r\nBIRDS.F4 AS \"Number\"\r\n"
     "FROM sitlog INNER JOIN birds ON sitlog.recno = birds.link\r\nWHERE BIRDS.F4 BETWEEN 2 AND 10\r\n"
     "OR BIRDS.F0 LIKE '*Owl*'\r\n"},

    // Names and texts.
    {"name with blanks", "SELECT [Site name] FROM SITLOG", "SELECT \"Site name\" FROM SITLOG"},
    {"quotes inside brackets", "SELECT f0 AS [it's \"x\"] FROM T", "SELECT f0 AS \"it's \"\"x\"\"\" FROM T"},
    {"backquoted name", "SELECT `a b` FROM T", "SELECT \"a b\" FROM T"},
    {"doubled bracket inside a name", "SELECT f4 AS [Min]] count], f0 AS [a]]] FROM T",
     "SELECT f4 AS \"Min] count\", f0 AS \"a]\" FROM T"},
    {"brackets inside quotes", "SELECT * FROM T WHERE f0 = '[f1]' OR f1 = \"[f2]\"",
     "SELECT * FROM T WHERE f0 = '[f1]' OR f1 = '[f2]'"},
    {"pattern range stays a pattern", "SELECT * FROM T WHERE f0 LIKE '[a-z]*' AND f1 LIKE '[!0-9]#'",
     "SELECT * FROM T WHERE f0 LIKE '[a-z]*' AND f1 LIKE '[!0-9]#'"},
    {"double-quoted text", "SELECT * FROM T WHERE f0 = \"O'Brien\"", "SELECT * FROM T WHERE f0 = 'O''Brien'"},
    {"doubled double quotes", "SELECT \"say \"\"hi\"\"\" AS x", "SELECT 'say \"hi\"' AS x"},
    {"empty texts", "SELECT '', \"\" FROM T", "SELECT '', '' FROM T"},

    // Operators and words.
    {"concatenation", "SELECT f0 & ' & ' & f1 FROM T", "SELECT avl_cat(avl_cat(f0 , ' & ') , f1) FROM T"},
    {"# inside a text", "SELECT * FROM T WHERE f0 = 'no. #1#' OR f1 = \"#\"",
     "SELECT * FROM T WHERE f0 = 'no. #1#' OR f1 = '#'"},
    {"true and false", "SELECT * FROM T WHERE a = True OR b = FALSE OR c = 'True'",
     "SELECT * FROM T WHERE a = -1 OR b = 0 OR c = 'True'"},
    {"true as a name stays", "SELECT T.True, [False] FROM T", "SELECT T.True, \"False\" FROM T"},
    {"Left and Right functions", "SELECT Left(f0, 2), RIGHT (f1, 3) FROM SITLOG LEFT JOIN BIRDS ON x = y",
     "SELECT \"Left\"(f0, 2), \"RIGHT\" (f1, 3) FROM SITLOG LEFT JOIN BIRDS ON x = y"},
    {"comparison operators", "SELECT * FROM T WHERE a <> 'x' AND b >= 2 AND c <= 3 AND d != 4",
     "SELECT * FROM T WHERE a <> 'x' AND b >= 2 AND c <= 3 AND d != 4"},
    {"comments untouched", "SELECT 1 /* [x] & 'y */ FROM T\n", "SELECT 1 /* [x] & 'y */ FROM T\n"},
    {"trailing semicolons", "select * from T;;  ;\r\n", "select * from T;  \r\n"},

    // Operators whose meaning differs from SQLite's become calls of the engine's functions, nested
    // as the old dialect's precedence nests them.
    {"& below +", "SELECT 1 + 2 & 'x', BIRDS.F4 + 1 & ' birds' FROM BIRDS",
     "SELECT avl_cat(avl_add(1 , 2) , 'x'), avl_cat(avl_add(BIRDS.F4 , 1) , ' birds') FROM BIRDS"},
    {"/ \\ Mod ^", "SELECT -10 / -4, 7 \\ 2, 7 Mod 2, 2 ^ 3",
     "SELECT avl_div(-10 , -4), avl_idiv(7 , 2), avl_mod(7 , 2), avl_pow(2 , 3)"},
    {"^ above unary minus above * above \\ above Mod above +", "SELECT -2 ^ 2 * 3 \\ 4 Mod 5 + 6",
     "SELECT avl_add(avl_mod(avl_idiv(-avl_pow(2 , 2) * 3 , 4) , 5) , 6)"},
    {"two minus signs", "SELECT 30--7, 1-(-2), a - b - c, - -d",
     "SELECT avl_sub(30,-7), avl_sub(1,(-2)), avl_sub(avl_sub(a , b) , c), - -d"},
    {"a truth as a value is -1", "SELECT a = b AS x, (a < 1) = True, Not a FROM T ORDER BY a > 1",
     "SELECT -(a = b) AS x, -(-((a < 1)) = -1), -(Not a) FROM T ORDER BY -(a > 1)"},
    {"a condition stays as it is", "SELECT * FROM T WHERE a = 1 AND NOT b LIKE 'x*' OR c IS NULL",
     "SELECT * FROM T WHERE a = 1 AND NOT b LIKE 'x*' OR c IS NULL"},
    {"Xor Eqv Imp", "SELECT * FROM T WHERE a Xor b Eqv c Imp d",
     "SELECT * FROM T WHERE avl_imp(avl_eqv(avl_xor(a , b) , c) , d)"},
    {"bounds of BETWEEN in either order",
     "SELECT * FROM T WHERE a BETWEEN 10 AND 2 OR b BETWEEN 'z' AND 'a' OR c NOT BETWEEN x AND 1",
     "SELECT * FROM T WHERE a BETWEEN 2 AND 10 OR b BETWEEN 'a' AND 'z' OR NOT avl_between(c  , x , 1)"},
    {"Null in an IN list", "SELECT * FROM T WHERE a IN (23, Null, 45) OR b IN (1, NULL)",
     "SELECT * FROM T WHERE a IN (23,  45) OR b IN (1 )"},
    {"update and insert", "UPDATE SITLOG SET f1 = f1 & 'x', SITLOG.f2 = 1 / 2 WHERE RECNO = 3",
     "UPDATE SITLOG SET f1 = avl_cat(f1 , 'x'), SITLOG.f2 = avl_div(1 , 2) WHERE RECNO = 3"},
    {"insert with values", "INSERT INTO T (a, b) VALUES (1 & 2, 3 = 3)",
     "INSERT INTO T (a, b) VALUES (avl_cat(1 , 2), -(3 = 3))"},
    {"functions the old dialect has", "SELECT IsNull(f0), Asc(f1), count(*), Format(f4, 'Standard') FROM T",
     "SELECT \"IsNull\"(f0), \"Asc\"(f1), count(*), Format(f4, 'Standard') FROM T"},
    {"subqueries and CASE", "SELECT (SELECT max(a) / 2 FROM U), CASE WHEN a = 1 THEN a & 'x' END FROM T",
     "SELECT (SELECT avl_div(max(a) , 2) FROM U), CASE WHEN a = 1 THEN avl_cat(a , 'x') END FROM T"},

    {"groups of joins", "SELECT * FROM (A INNER JOIN B ON A.x = B.y) INNER JOIN C ON (B.z = C.w) WHERE (a / 2 = 1)",
     "SELECT * FROM (A INNER JOIN B ON A.x = B.y) INNER JOIN C ON (B.z = C.w) WHERE (avl_div(a , 2) = 1)"},

    // Tokens written side by side stay apart.
    {"adjacent names", "SELECT [f0][x] FROM T", "SELECT \"f0\" \"x\" FROM T"},
    {"adjacent texts", "SELECT \"a\"'b', #1/2/97#'x', x\"41\"", "SELECT 'a' 'b', '1997-01-02' 'x', x '41'"},
    {"a number before True", "SELECT 1True", "SELECT 1 (-1)"},
    {"a call written after a word", "select+a mod b from T", "select avl_mod(+a , b) from T"},
    {"a value before True, with a blank", "SELECT 'a' True, (1) True, 1 True", "SELECT 'a' (-1), (1) (-1), 1 (-1)"},
    {"True after an operator", "SELECT 1 = True, -True", "SELECT -(1 = -1), - -1"},

    // Date literals.
    {"date month first", "SELECT * FROM T WHERE d = #02/03/1997#", "SELECT * FROM T WHERE d = '1997-02-03'"},
    {"date short", "SELECT * FROM T WHERE d = #2/3/97#", "SELECT * FROM T WHERE d = '1997-02-03'"},
    {"date ISO", "SELECT * FROM T WHERE d = #1997-02-03#", "SELECT * FROM T WHERE d = '1997-02-03'"},
    {"date window 29", "SELECT #12/31/29#, #1/1/30#", "SELECT '2029-12-31', '1930-01-01'"},
    {"date with time", "SELECT #2/3/97 14:05#, #2/3/97 2:05:09 PM#",
     "SELECT '1997-02-03 14:05:00', '1997-02-03 14:05:09'"},
    {"time alone", "SELECT #7:00:00 AM#, #13:10#", "SELECT '1899-12-30 07:00:00', '1899-12-30 13:10:00'"},
    {"dates in BETWEEN and IN", "SELECT * FROM T WHERE d BETWEEN #1/1/97# AND #12/31/97# OR e IN (#2/3/97#)",
     "SELECT * FROM T WHERE d BETWEEN '1997-01-01' AND '1997-12-31' OR e IN ('1997-02-03')"},

    // TOP n.
    {"top with order by", "SELECT TOP 5 * FROM SITLOG ORDER BY f0", "SELECT * FROM SITLOG ORDER BY f0 LIMIT 5"},
    {"distinct top before semicolon", "select distinct top 3 f1 from SITLOG;",
     "select distinct f1 from SITLOG LIMIT 3;"},
    {"top in a subquery and outside",
     "SELECT TOP 2 f0 FROM SITLOG WHERE RECNO IN (SELECT TOP 10 LINK FROM BIRDS ORDER BY f4) ORDER BY f0\r\n",
     "SELECT f0 FROM SITLOG WHERE RECNO IN (SELECT LINK FROM BIRDS ORDER BY f4 LIMIT 10) ORDER BY f0 LIMIT 2\r\n"},
    {"top only inside", "SELECT f0 FROM SITLOG WHERE RECNO IN (SELECT TOP 1 LINK FROM BIRDS)",
     "SELECT f0 FROM SITLOG WHERE RECNO IN (SELECT LINK FROM BIRDS LIMIT 1)"},
    {"top before a union keeps to its own select", "SELECT TOP 1 f0 FROM SITLOG ORDER BY f0 UNION SELECT f0 FROM BIRDS",
     "SELECT * FROM (SELECT f0 FROM SITLOG ORDER BY f0 LIMIT 1) UNION SELECT f0 FROM BIRDS"},
    {"top before a trailing comment", "SELECT TOP 5 * FROM T /* newest */\n", "SELECT * FROM T LIMIT 5 /* newest */\n"},
    {"top on the last member of a union", "select f0 from SITLOG union all select top 2 f1 from SITLOG",
     "select f0 from SITLOG union all SELECT * FROM (select f1 from SITLOG LIMIT 2)"},
    {"top on every member of a union", "SELECT TOP 1 a FROM T UNION SELECT TOP 2 b FROM U;",
     "SELECT * FROM (SELECT a FROM T LIMIT 1) UNION SELECT * FROM (SELECT b FROM U LIMIT 2);"},
    {"top after a finished union", "SELECT a FROM T UNION SELECT b FROM U WHERE c IN (SELECT TOP 1 d FROM V)",
     "SELECT a FROM T UNION SELECT b FROM U WHERE c IN (SELECT d FROM V LIMIT 1)"},
    {"order by after a union whose last member has top",
     "select f0 from SITLOG union all select top 2 f1 from SITLOG order by 1",
     "select f0 from SITLOG union all SELECT * FROM (select f1 from SITLOG LIMIT 2) order by 1"},
    {"order by after a union with top on every member",
     "SELECT TOP 1 a FROM T UNION SELECT TOP 2 b FROM U ORDER BY a DESC;",
     "SELECT * FROM (SELECT a FROM T LIMIT 1) UNION SELECT * FROM (SELECT b FROM U LIMIT 2) ORDER BY a DESC;"},
    {"order by inside the last member stays its own",
     "SELECT a FROM T UNION SELECT TOP 2 b FROM (SELECT b FROM U ORDER BY b) ORDER BY 1",
     "SELECT a FROM T UNION SELECT * FROM (SELECT b FROM (SELECT b FROM U ORDER BY b) LIMIT 2) ORDER BY 1"},
    {"order by after a union in a subquery",
     "SELECT * FROM (SELECT a FROM T UNION ALL SELECT TOP 2 b FROM U ORDER BY 1) AS x ORDER BY a",
     "SELECT * FROM (SELECT a FROM T UNION ALL SELECT * FROM (SELECT b FROM U LIMIT 2) ORDER BY 1) AS x ORDER BY a"},
    {"order by of a member before a later union", "SELECT TOP 1 a FROM T ORDER BY a UNION SELECT b FROM U ORDER BY 1",
     "SELECT * FROM (SELECT a FROM T ORDER BY a LIMIT 1) UNION SELECT b FROM U ORDER BY 1"},
    {"a column named top", "select top from T", "select top from T"},

    // The schema passes through as it is.
    {"create table",
     "CREATE TABLE BIRDS (RECNO INTEGER PRIMARY KEY AUTOINCREMENT, LINK INTEGER, f0 TEXT COLLATE NOCASE "
     "CONSTRAINT size_BIRDS_f0_40 CHECK (length(f0) <= 40), f4 REAL CONSTRAINT number_BIRDS_f4 CHECK (f4 IS NULL "
     "OR typeof(f4) IN ('real', 'integer')), CONSTRAINT relDeleteBirds FOREIGN KEY (LINK) REFERENCES SITLOG "
     "(RECNO) ON DELETE CASCADE)",
     "CREATE TABLE BIRDS (RECNO INTEGER PRIMARY KEY AUTOINCREMENT, LINK INTEGER, f0 TEXT COLLATE NOCASE "
     "CONSTRAINT size_BIRDS_f0_40 CHECK (length(f0) <= 40), f4 REAL CONSTRAINT number_BIRDS_f4 CHECK (f4 IS NULL "
     "OR typeof(f4) IN ('real', 'integer')), CONSTRAINT relDeleteBirds FOREIGN KEY (LINK) REFERENCES SITLOG "
     "(RECNO) ON DELETE CASCADE)"},
    {"create index", "CREATE UNIQUE INDEX SITLOG_IRECNO ON SITLOG (RECNO)",
     "CREATE UNIQUE INDEX SITLOG_IRECNO ON SITLOG (RECNO)"},
    // Side by side they are two operators, never SQLite's comment "--" or its operator "->".
    {"minus signs kept apart", "CREATE TABLE T (a CHECK (a->0), b CHECK (b--1))",
     "CREATE TABLE T (a CHECK (a- >0), b CHECK (b- -1))"},
    {"insert with parameters", "INSERT INTO VARS (VAR, VAL) VALUES (?, ?)",
     "INSERT INTO VARS (VAR, VAL) VALUES (?, ?)"},
    {"non-ASCII names and texts", "SELECT fä AS [Größe] FROM T WHERE x = 'Ärger'",
     "SELECT fä AS \"Größe\" FROM T WHERE x = 'Ärger'"},
};

} // namespace

// Each table entry is translated on its own. Bracketed and backquoted names become double-quoted
// ones with inner quotes doubled. Double-quoted texts become single-quoted. True and False become
// -1 and 0 except where they are names, and #date# literals become ISO texts, a time alone on
// 1899-12-30. A "delete *" loses its star, and repeated trailing semicolons become one.
TEST(DialectTranslate, StatementsOfTheProgramAndCorners)
{
    for (const Translation& c : kTranslations) {
        // TOP n becomes LIMIT n at the end of its own select. As a member of a union, that select
        // is wrapped in SELECT * FROM (...) so an ORDER BY after the union stays the union's. Null
        // is dropped from IN lists, and constant BETWEEN bounds are put in ascending order.
        SCOPED_TRACE(c.what);
        // Both sides are compared as std::string so a mismatch prints the full texts.
        EXPECT_EQ(translate(QString::fromUtf8(c.input)).toStdString(), std::string(c.expected));
    }
}

// Each refused input must raise EngineError whose text contains a given fragment and ends with a
// period, so every failure reads as a sentence.
TEST(DialectTranslate, RefusesWhatItCannotRead)
{
    struct Case {
        const char* input;
        // For the unclosed quote the fragment is "character 28", the 1-based position of the
        // opening quote in that input.
        const char* mustMention; // part of the message
    } const cases[] = {
        {"select * from T where f0 = 'abc", "character 28"},
        {"select * from T where f0 = \"abc", "quote"},
        {"select [abc from T", "bracket"},
        {"select `abc from T", "backquote"},
        {"select * from T where d = #1/2/97", "date"},
        {"select * from T where d = #2/30/97#", "not a valid date"},
        {"select * from T where d = #1/2#", "#1/2#"},
        {"SELECT TOP 10 PERCENT * FROM T", "PERCENT"},
        {"SELECT substr(f0, 1, 2) FROM T", "substr"},
        {"SELECT printf('%d', 1)", "printf"},
        {"SELECT Max(a, b) FROM T", "Max"},
        {"SELECT Left(f0) FROM T", "Left"},
        {"SELECT * FROM T WHERE a BETWEEN 1 OR 2", "AND of BETWEEN"},
        {"SELECT 1 +", "value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        try {
            translate(QString::fromUtf8(c.input));
            // ADD_FAILURE records the case without ending the test, so the remaining inputs are
            // still tried.
            ADD_FAILURE() << "no EngineError";
        } catch (const engine::EngineError& error) {
            // The message is streamed on failure so the actual wording shows.
            EXPECT_TRUE(error.text().contains(QString::fromUtf8(c.mustMention))) << error.text().toStdString();
            EXPECT_TRUE(error.text().endsWith(u'.')) << "a sentence: " << error.text().toStdString();
        }
    }
}

TEST(DialectTokenize, KindsAndValues)
{
    // Every token kind appears once or more. The closing "--c" checks that in the dialect two
    // minus signs are operators, not a remark.
    const QString sql = QStringLiteral(
        "SELECT [a b], 'it''s', \"x\"\"y\", 12.5e3, ?, #1/2/97#, `c` <> d || e FROM t --c");
    const QList<engine::dialect::Token> tokens = tokenize(sql);

    struct Expected {
        TokenKind kind;
        const char* text;
    } const expected[] = {
        {TokenKind::Word, "SELECT"}, {TokenKind::QuotedName, "a b"}, {TokenKind::Operator, ","},
        {TokenKind::String, "it's"}, {TokenKind::Operator, ","},     {TokenKind::String, "x\"y"},
        {TokenKind::Operator, ","},  {TokenKind::Number, "12.5e3"},  {TokenKind::Operator, ","},
        {TokenKind::Parameter, "?"}, {TokenKind::Operator, ","},     {TokenKind::DateLiteral, "1/2/97"},
        {TokenKind::Operator, ","},  {TokenKind::QuotedName, "c"},   {TokenKind::Operator, "<>"},
        {TokenKind::Word, "d"},      {TokenKind::Operator, "||"},    {TokenKind::Word, "e"},
        {TokenKind::Word, "FROM"},   {TokenKind::Word, "t"},         {TokenKind::Operator, "-"},
        {TokenKind::Operator, "-"},  {TokenKind::Word, "c"},
    };
    // Space tokens are dropped for the comparison but kept in tokens for the coverage check below.
    QList<engine::dialect::Token> significant;
    for (const auto& token : tokens) {
        if (token.kind != TokenKind::Space)
            significant.append(token);
    }
    ASSERT_EQ(significant.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(significant[i].kind, expected[i].kind);
        // Token text is the value without its quoting: "a b" without brackets, it's with the
        // doubled quote undone, the date without its hashes.
        EXPECT_EQ(significant[i].text.toStdString(), std::string(expected[i].text));
    }

    // The tokens cover the source without gaps, so what is not translated passes through as it is.
    QString joined;
    // Each token must begin where the previous one ended, and together they must rebuild the
    // source exactly.
    for (const auto& token : tokens) {
        EXPECT_EQ(token.position, joined.size());
        joined += sql.mid(token.position, token.length);
    }
    EXPECT_EQ(joined, sql);
}

// A # opens a date only where a value is expected, after an operator or a keyword. After a name or
// a closing parenthesis, or inside a text or a bracketed name, it does not.
TEST(DialectTokenize, HashOpensADateOnlyWhereAValueCanStand)
{
    struct Case {
        const char* sql;
        bool date;
    } const cases[] = {
        {"WHERE d = #1/2/97#", true},    {"WHERE d BETWEEN #1/2/97# AND #1/3/97#", true},
        {"VALUES (#1/2/97#)", true},     {"WHERE d IN (#1/2/97#, #1/3/97#)", true},
        {"SELECT a#b FROM t", false},    {"SELECT 'a#b#' FROM t", false},
        {"SELECT [a#b#] FROM t", false}, {"SELECT (1)#2 FROM t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        bool sawDate = false;
        for (const auto& token : tokenize(QString::fromUtf8(c.sql)))
            sawDate = sawDate || token.kind == TokenKind::DateLiteral;
        EXPECT_EQ(sawDate, c.date);
    }
}

// The engine reads SQLite's own text (after translation) with the same tokenizer, by SQLite's rules:
// "name" is a name, [name] ends at its first "]", "--" starts a remark, :name @name $name are
// parameters, and an unterminated quote runs to the end instead of being refused.
TEST(SqlTextTokens, SqliteTextByItsOwnRules)
{
    // Letters are picked by the kind's integer value, so their order follows the order of the
    // kind's enumerators; each token prints as letter, colon and text.
    auto describe = [](const QString& sql) {
        static const char* const kinds[] = {"W", "Q", "S", "N", "D", "P", "O", "_"};
        QStringList pieces;
        for (const auto& token : engine::sqltext::tokens(sql))
            pieces << QString::fromLatin1(kinds[int(token.kind)]) + u':' + token.text;
        return pieces.join(u' ').toStdString();
    };
    struct Case {
        const char* sql;
        const char* tokens;
    } const cases[] = {
        {"select \"a\"\"b\", 'it''s', `c`", "W:select Q:a\"b O:, S:it's O:, Q:c"},
        {"[x]]y [a b]", "Q:x O:] W:y Q:a b"},
        {"a -- b ; c\n; d /* e */ f", "W:a O:; W:d W:f"},
        {"?3, :name, @p, $v, ?", "P:?3 O:, P::name O:, P:@p O:, P:$v O:, P:?"},
        {"0x1F .5 1e+5 2.5E-3 7a", "N:0x1F N:.5 N:1e+5 N:2.5E-3 N:7a"},
        {"a->b <> c || d", "W:a O:-> W:b O:<> W:c O:|| W:d"},
        {"where d = #1/2/97#", "W:where W:d O:= O:# N:1 O:/ N:2 O:/ N:97 O:#"},
        {"select 'open", "W:select S:open"},
        {"select [open", "W:select Q:open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(describe(QString::fromUtf8(c.sql)), std::string(c.tokens));
    }

    // Positions cover the source as written, quotes included, so that callers can cut it there.
    const QString sql = QStringLiteral("SELECT * FROM [Site Log] WHERE x = 'a;b';");
    const auto tokens = engine::sqltext::tokens(sql);
    // SELECT, *, FROM, [Site Log], WHERE, x, =, 'a;b' and the final semicolon: nine tokens.
    ASSERT_EQ(tokens.size(), 9);
    // The token's position and length cover the brackets, while its text, like that of 'a;b',
    // holds only the content.
    EXPECT_EQ(sql.mid(tokens[3].position, tokens[3].length), QStringLiteral("[Site Log]"));
    EXPECT_EQ(tokens[7].text, QStringLiteral("a;b"));
    EXPECT_EQ(tokens[8].end(), sql.size());
    EXPECT_TRUE(tokens[8].isOperator(";"));
    // The string's text contains a semicolon, but only an operator token counts as one.
    EXPECT_FALSE(tokens[7].isOperator(";"));

    // Empty text, blanks, remarks and an unclosed remark are blank. A semicolon, two separated
    // minus signs and a word before a remark are not.
    for (const char* blank : {"", " \t\r\n", "/* x */ -- y", "-- only a remark\n", "/* open"})
        EXPECT_TRUE(engine::sqltext::isBlank(QString::fromUtf8(blank))) << blank;
    for (const char* notBlank : {";", " - -", "x -- y"})
        EXPECT_FALSE(engine::sqltext::isBlank(QString::fromUtf8(notBlank))) << notBlank;
}
