#include "SqlText.h"

#include "EngineError.h"

#include <algorithm>
#include <utility>

namespace engine::sqltext {

bool Token::isWord(const char* word) const
{
    return kind == TokenKind::Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool Token::isOperator(const char* op) const
{
    return kind == TokenKind::Operator && text == QLatin1String(op);
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Names are made of letters, digits and "_"; like SQLite, any non-ASCII character counts as a letter.
bool isWordStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c.unicode() >= 0x80;
}

bool isWordChar(QChar c)
{
    return isWordStart(c) || isAsciiDigit(c) || c == u'$';
}

// Keywords after which a value may follow, so that a "#" there opens a date literal.
bool isValueKeyword(const Token& token)
{
    static const char* const keywords[] = {
        "select", "where",  "and",  "or",     "not",     "between", "like",   "in",  "is",       "on",
        "set",    "values", "when", "then",   "else",    "case",    "having", "by",  "distinct", "all",
        "return", "exists", "glob", "escape", "default", "limit",   "offset", "xor", "mod"};
    for (const char* keyword : keywords) {
        if (token.isWord(keyword))
            return true;
    }
    return false;
}

[[noreturn]] void unterminated(const QString& what, qsizetype position, const QString& closing)
{
    throw EngineError(QStringLiteral("The statement has %1 starting at character %2 without its closing %3.")
                          .arg(what)
                          .arg(position + 1)
                          .arg(closing));
}

// Reads a statement from left to right, one token at a time.
class Scanner {
public:
    // Without `keepSpace` the tokens leave out blanks and remarks.
    Scanner(const QString& sql, Syntax syntax, bool keepSpace)
        : m_sql(sql)
        , m_data(sql.constData())
        , m_n(sql.size())
        , m_syntax(syntax)
        , m_keepSpace(keepSpace)
    {
    }

    QList<Token> run()
    {
        while (m_i < m_n) {
            const QChar c = m_data[m_i];
            if (!scanSpace(c))
                scanToken(c);
        }
        return std::move(m_tokens);
    }

private:
    bool dialect() const { return m_syntax == Syntax::Dialect; }
    QChar at(qsizetype i) const { return i < m_n ? m_data[i] : QChar(); }

    // The token from `start` to where the scanner stands.
    void push(TokenKind kind, QString text, qsizetype start)
    {
        m_tokens.append(Token{kind, std::move(text), int(start), int(m_i - start)});
        if (kind != TokenKind::Space)
            m_previous = m_tokens.size() - 1;
    }
    void pushAsWritten(TokenKind kind, qsizetype start) { push(kind, m_sql.mid(start, m_i - start), start); }

    template <typename Test>
    void skipWhile(Test test)
    {
        while (m_i < m_n && test(m_data[m_i]))
            ++m_i;
    }

    bool isBlank(QChar c) const
    {
        if (!dialect())
            return c.isSpace();
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
    }

    // Blanks and remarks, as one Space token each; false when the text at `c` is neither.
    bool scanSpace(QChar c)
    {
        const qsizetype start = m_i;
        if (isBlank(c)) {
            while (m_i < m_n && isBlank(m_data[m_i]))
                ++m_i;
        } else if (c == u'/' && at(m_i + 1) == u'*') {
            // Like SQLite, a remark left open runs to the end of the statement.
            const qsizetype close = m_sql.indexOf(QLatin1String("*/"), m_i + 2);
            m_i = close < 0 ? m_n : close + 2;
        } else if (!dialect() && c == u'-' && at(m_i + 1) == u'-') {
            const qsizetype lineEnd = m_sql.indexOf(u'\n', m_i + 2);
            m_i = lineEnd < 0 ? m_n : lineEnd;
        } else {
            return false;
        }
        if (m_keepSpace)
            pushAsWritten(TokenKind::Space, start);
        return true;
    }

    void scanToken(QChar c)
    {
        if (c == u'\'' || c == u'"' || c == u'`')
            scanQuoted(c);
        else if (c == u'[')
            scanBracketed();
        else if (c == u'#' && dialect() && valueCanFollow())
            scanDate();
        else if (startsNumber(c))
            scanNumber();
        else if (isWordStart(c))
            scanWord();
        else if (c == u'?' || (!dialect() && (c == u':' || c == u'@' || c == u'$')))
            scanParameter();
        else
            scanOperator(c);
    }

    // Whether a value can stand after the last token that is not a Space.
    bool valueCanFollow() const
    {
        if (m_previous < 0)
            return true;
        const Token& previous = m_tokens.at(m_previous);
        switch (previous.kind) {
        case TokenKind::Operator:
            return previous.text != u")";
        case TokenKind::Word:
            return isValueKeyword(previous);
        default:
            return false;
        }
    }

    // A text or name in quotes; a quote inside is written twice.
    void scanQuoted(QChar quote)
    {
        const qsizetype start = m_i;
        QString value;
        for (++m_i; m_i < m_n; ++m_i) {
            if (m_data[m_i] == quote) {
                if (at(m_i + 1) != quote)
                    break;
                ++m_i;
            }
            value += m_data[m_i];
        }
        if (m_i >= m_n && dialect()) {
            if (quote == u'`')
                unterminated(QStringLiteral("a name in backquotes"), start, QStringLiteral("backquote (`)"));
            unterminated(QStringLiteral("a text"), start, QStringLiteral("quote (%1)").arg(quote));
        }
        m_i = std::min(m_i + 1, m_n);
        const bool text = quote == u'\'' || (quote == u'"' && dialect());
        push(text ? TokenKind::String : TokenKind::QuotedName, std::move(value), start);
    }

    // A name in brackets. In the Dialect a "]" inside is written twice ("[Min]] count]"), as the
    // query wizard writes a label holding one; any other "]" closes the name. SQLite has no such
    // escape: its first "]" closes the name.
    void scanBracketed()
    {
        const qsizetype start = m_i;
        QString name;
        for (++m_i; m_i < m_n; ++m_i) {
            if (m_data[m_i] == u']') {
                if (!dialect() || at(m_i + 1) != u']')
                    break;
                ++m_i;
            }
            name += m_data[m_i];
        }
        if (m_i >= m_n && dialect())
            unterminated(QStringLiteral("a name in brackets"), start, QStringLiteral("bracket (])"));
        m_i = std::min(m_i + 1, m_n);
        push(TokenKind::QuotedName, std::move(name), start);
    }

    void scanDate()
    {
        const qsizetype start = m_i;
        const qsizetype close = m_sql.indexOf(u'#', m_i + 1);
        if (close < 0)
            unterminated(QStringLiteral("a date"), start, QStringLiteral("\"#\""));
        m_i = close + 1;
        push(TokenKind::DateLiteral, m_sql.mid(start + 1, close - start - 1), start);
    }

    bool startsNumber(QChar c) const { return isAsciiDigit(c) || (!dialect() && c == u'.' && at(m_i + 1).isDigit()); }

    void scanNumber()
    {
        const qsizetype start = m_i;
        if (dialect())
            skipDialectNumber();
        else
            skipSqliteNumber();
        pushAsWritten(TokenKind::Number, start);
    }

    // 12, 12.5, 12.5e3, 12e-3.
    void skipDialectNumber()
    {
        skipWhile(isAsciiDigit);
        if (at(m_i) == u'.') {
            ++m_i;
            skipWhile(isAsciiDigit);
        }
        if (at(m_i) == u'e' || at(m_i) == u'E') {
            qsizetype j = m_i + 1;
            if (at(j) == u'+' || at(j) == u'-')
                ++j;
            if (isAsciiDigit(at(j))) {
                m_i = j;
                skipWhile(isAsciiDigit);
            }
        }
    }

    // Everything that may belong to a number (0x1F, 1e+5, .5), and what SQLite then refuses.
    void skipSqliteNumber()
    {
        for (; m_i < m_n; ++m_i) {
            const QChar c = m_data[m_i];
            if (c.isLetterOrNumber() || c == u'.')
                continue;
            const QChar before = m_data[m_i - 1]; // the number's first character is a digit or "."
            if ((c != u'+' && c != u'-') || (before != u'e' && before != u'E'))
                break;
        }
    }

    void scanWord()
    {
        const qsizetype start = m_i;
        skipWhile(isWordChar);
        pushAsWritten(TokenKind::Word, start);
    }

    // ?, ?3; SQLite also has :name, @name, $name.
    void scanParameter()
    {
        const qsizetype start = m_i++;
        if (dialect())
            skipWhile(isAsciiDigit);
        else
            skipWhile(isWordChar);
        pushAsWritten(TokenKind::Parameter, start);
    }

    void scanOperator(QChar c)
    {
        const qsizetype start = m_i++;
        if (isOperatorPair(c, at(start + 1), m_syntax))
            m_i = start + 2;
        pushAsWritten(TokenKind::Operator, start);
    }

    const QString& m_sql;
    const QChar* const m_data; // m_sql's characters
    const qsizetype m_n;
    const Syntax m_syntax;
    const bool m_keepSpace;
    qsizetype m_i = 0;
    qsizetype m_previous = -1; // the last token that is not a Space
    QList<Token> m_tokens;
};

} // namespace

QList<Token> tokenize(const QString& sql, Syntax syntax)
{
    return Scanner(sql, syntax, true).run();
}

QList<Token> tokens(const QString& sql)
{
    return Scanner(sql, Syntax::Sqlite, false).run();
}

bool isBlank(const QString& sql)
{
    return tokens(sql).isEmpty();
}

bool isOperatorPair(QChar a, QChar b, Syntax syntax)
{
    // "->" is SQLite's; in the Dialect it is a minus sign and a "greater than".
    static const char* const pairs[] = {"<>", "<=", ">=", "||", "!=", "==", "<<", ">>", "->"};
    const int pairCount = syntax == Syntax::Dialect ? 8 : 9;
    for (int k = 0; k < pairCount; ++k) {
        if (a == QLatin1Char(pairs[k][0]) && b == QLatin1Char(pairs[k][1]))
            return true;
    }
    return false;
}

} // namespace engine::sqltext
