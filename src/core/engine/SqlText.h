#pragma once

#include <QList>
#include <QString>

// A small reader of SQLite statement text (after translation from the program's dialect), for the
// few shapes the engine must recognise. Private to the engine.
namespace engine::sqltext {

enum class Kind {
    Word,       // a name or keyword
    QuotedName, // "name", [name] or `name`
    String,     // 'text'
    Number,
    Parameter,  // ?, ?3, :name, @name, $name
    Symbol,     // one operator or punctuation character, or a two-character operator
};

struct Token {
    Kind kind;
    QString text; // as written
    int begin;    // offset in the statement
    int end;      // one past the last character
    bool isWord(const char* word) const;
};

// The tokens of `sql`, blanks and comments left out. Unterminated quotes and comments run to the
// end of the text.
QList<Token> tokens(const QString& sql);

// True when `sql` holds nothing but blanks and comments.
bool isBlank(const QString& sql);

} // namespace engine::sqltext
