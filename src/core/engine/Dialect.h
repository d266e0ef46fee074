#pragma once

#include "SqlText.h"

#include <QList>
#include <QString>

#include <string_view>
#include <vector>

namespace engine::dialect {

// The program's SQL dialect is that of the old desktop database engine: [bracketed] names,
// "*"/"?"/"#"/[a-z]/[!a-z] LIKE patterns, "delete * from", "&" concatenation, #mm/dd/yyyy# date
// literals, TOP n, True/False and its common functions. Statements are translated to SQLite's
// dialect by a tokenizer that respects quotes and brackets.

using sqltext::Token;
using sqltext::TokenKind;

// The tokens of a statement of the program's dialect (sqltext::Syntax::Dialect); together they cover
// the source without gaps. A "#" starts a date literal only where a value can stand (at the start,
// after an operator other than ")", or after a keyword such as WHERE, AND, BETWEEN); elsewhere it is
// an Operator. "--" is two minus signs. EngineError for an unterminated quote, bracket or date
// literal, saying which and at which character.
QList<Token> tokenize(const QString& sql);

// The SQLite statement for a statement of the program's dialect:
//   [name] and `name` become "name"; "text" becomes 'text'; "delete * from T" and "DELETE T.* FROM T"
//   become "delete from T"; #2/3/97# becomes '1997-02-03' (with a time: '1997-02-03 14:05:00');
//   SELECT [DISTINCT] TOP n ... becomes SELECT [DISTINCT] ... LIMIT n at the end of its own SELECT (a
//   member of a UNION, the last one too, is wrapped so that its LIMIT stays its own); the words True
//   and False become -1 and 0; Left(, Right(, IsNull( and Asc( are quoted ("Left"( ), since SQLite
//   reads those words as keywords; semicolons after the last statement collapse to one.
// In SELECT, INSERT, UPDATE and DELETE statements the expressions are parsed with the old dialect's
// precedence, and the operators whose meaning differs from SQLite's become calls of the engine's
// functions: / \ Mod ^ + & Xor Eqv Imp, and Between with bounds that may stand in either order. A
// truth value used as a value is -1. A Null written in an In list is left out. "--" is two minus
// signs, not a comment. CDate(field) and DateValue(field) of a field name become the field's date
// key (dates::sortKeySql: "yyyy-mm-dd" for a stored "mm/dd/yy", Null otherwise), the expression of
// the date index, so that comparisons and orders on it can use that index; CDate('text') and
// DateValue('text') of a text that reads as a date become that date's literal ('2023-12-01'). A
// function the old dialect does not have (SQLite's substr or printf, say) is
// refused by name, and so is a known one given too few or too many values.
// Other statements (the schema's CREATE TABLE and CREATE INDEX) pass through unchanged but for the
// token rewrites, & becoming ||. Tokens written side by side stay separate tokens ([a][b] is two
// names, not one). LIKE keeps the old engine's pattern language: the engine's own like() function
// implements it, case-insensitive (also for non-ASCII letters), for literal and bound patterns alike.
// The translated text holds no double-quoted text literal, so a connection may turn SQLite's
// double-quoted-string fallback off.
// EngineError for what tokenize refuses, for a date literal that is not a real date, for TOP n
// PERCENT, for an unknown function and for an expression that cannot be read (saying where).
QString translate(const QString& sql);

// The number of bytes of the character at byte `at` of a UTF-8 text: 1 to 4 for a character, 1 for
// each byte that is not valid UTF-8 (a stray continuation byte, an overlong form such as E0 81 81,
// a surrogate). LIKE and the text functions count characters by this one rule.
size_t characterLength(std::string_view utf8Text, size_t at);

// True when `text` matches `pattern` in the old engine's LIKE language ("*", "?", "#", "[a-z]",
// "[!a-z]"), ignoring letter case (non-ASCII letters too).
bool likeMatch(const QString& pattern, const QString& text);

// A LIKE pattern read once, for matching many texts: the SQL like() keeps one per statement.
//
// The language: "*" any run of characters, "?" one character, "#" one digit 0-9, "[abc]" and "[a-z]"
// one of, "[!a-z]" none of; "[*]", "[?]", "[#]" and "[[]" stand for the character itself; there is no
// escape character. Letter case is ignored by simple Unicode case folding ("ä" matches "Ä"). Lenient
// where the old engine refused a pattern: a "[" without its "]" is an ordinary character, a range
// written backwards ("[z-a]") means the same as forwards, and "[]" stands for no character at all
// (it is skipped).
//
// Texts are UTF-8 and are matched on their bytes without allocating: ASCII characters through a
// table, others decoded and folded only where they stand. Bytes that are not valid UTF-8 count as one
// character each.
class LikePattern {
public:
    explicit LikePattern(std::string_view utf8Pattern);
    bool matches(std::string_view utf8Text) const;

private:
    enum class Kind : unsigned char { Literal, AnyRun, AnyOne, Digit, Set };
    struct Element {
        Kind kind;
        bool negated = false;
        char32_t ch = 0; // Literal: the folded character
        int firstRange = 0;
        int rangeCount = 0;
    };
    struct Range {
        char32_t low;
        char32_t high;
    };

    bool matchesOne(const Element& element, char32_t c) const;
    bool inSet(const Element& element, char32_t c) const;

    std::vector<Element> m_elements;
    std::vector<Range> m_ranges;
};

} // namespace engine::dialect
