#pragma once

#include <QList>
#include <QString>

namespace engine::dialect {

// The program's SQL dialect is that of the old desktop database engine: [bracketed] names,
// "*"/"?"/"#"/[a-z]/[!a-z] LIKE patterns, "delete * from", "&" concatenation, #mm/dd/yyyy# date
// literals, TOP n, True/False and its common functions. Statements are translated to SQLite's
// dialect by a tokenizer that respects quotes and brackets.

enum class TokenKind {
    Word,        // a name or keyword: SELECT, f0, SITLOG
    QuotedName,  // [name] or `name`; text holds the name without its quotes
    String,      // 'text' or "text" (both are text literals); text holds the value, doubled quotes undone
    Number,      // 12, 2.5, 1e3
    DateLiteral, // #02/03/1997#; text holds what stood between the #s
    Parameter,   // ?
    Operator,    // = <> <= >= < > + - * / & || . , ; ( )
    Space,       // blanks, line breaks and comments
};

struct Token {
    TokenKind kind;
    QString text;
    int position; // offset in the source
};

// EngineError for an unterminated quote, bracket or date literal.
QList<Token> tokenize(const QString& sql);

// The SQLite statement for a statement of the program's dialect. LIKE keeps the old engine's
// pattern language: the engine's own like() function implements it, case-insensitive (also for
// non-ASCII letters), for literal and bound patterns alike.
QString translate(const QString& sql);

// True when `text` matches `pattern` in the old engine's LIKE language ("*", "?", "#", "[a-z]",
// "[!a-z]"), ignoring letter case (non-ASCII letters too).
bool likeMatch(const QString& pattern, const QString& text);

} // namespace engine::dialect
