#pragma once

#include <QList>
#include <QString>

// The engine's one reader of SQL text. It reads two languages: the program's own dialect (the
// statements users and windows write, which Dialect.cpp translates) and SQLite's (statements after
// translation, and the few shapes the engine must recognise in them). Private to the engine.
namespace engine::sqltext {

enum class Syntax {
    // [name] with "]]" for a "]" inside; 'text' and "text" are both texts; #02/03/1997# is a date
    // where a value can stand; "--" is two minus signs; ?NNN is the only parameter; an unterminated
    // quote, bracket or date is an EngineError.
    Dialect,
    // SQLite's: "name", [name] (to the first "]") and `name`; 'text'; "--" starts a remark that runs
    // to the end of the line; ?NNN, :name, @name and $name are parameters; an unterminated quote,
    // bracket or remark runs to the end of the text.
    Sqlite,
};

enum class TokenKind {
    Word,        // a name or keyword: SELECT, f0, SITLOG
    QuotedName,  // a name in quotes or brackets; text holds the name without them
    String,      // a text literal; text holds the value, doubled quotes undone
    Number,      // 12, 2.5, 1e3
    DateLiteral, // #02/03/1997# (Dialect only); text holds what stood between the #s
    Parameter,   // ? (or ?NNN, and in Sqlite :name, @name, $name)
    Operator,    // = <> <= >= < > + - * / \ ^ & || . , ; ( ) and any other single character
    Space,       // blanks, line breaks and remarks
};

struct Token {
    TokenKind kind;
    QString text;   // as written, but for QuotedName, String and DateLiteral (see TokenKind)
    int position;   // offset in the source
    int length = 0; // characters of the source the token covers, quotes and brackets included

    int end() const { return position + length; }
    bool isWord(const char* word) const; // ignoring letter case
    bool isOperator(const char* op) const;
};

// The tokens of a statement; together they cover the source without gaps. In the Dialect a "#"
// starts a date literal only where a value can stand (at the start, after an operator other than
// ")", or after a keyword such as WHERE, AND, BETWEEN); elsewhere it is an Operator. EngineError
// (Dialect only) for an unterminated quote, bracket or date literal, saying which and at which
// character.
QList<Token> tokenize(const QString& sql, Syntax syntax);

// The tokens of SQLite text, blanks and remarks left out.
QList<Token> tokens(const QString& sql);

// True when SQLite text holds nothing but blanks and remarks.
bool isBlank(const QString& sql);

// Whether `a` and `b` written side by side are one operator of the syntax ("<>", "||", and in
// SQLite also "->"), not two.
bool isOperatorPair(QChar a, QChar b, Syntax syntax);

} // namespace engine::sqltext
