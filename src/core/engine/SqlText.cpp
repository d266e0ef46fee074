#include "SqlText.h"

namespace engine::sqltext {

bool Token::isWord(const char* word) const
{
    return kind == Kind::Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127;
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == QLatin1Char('$');
}

} // namespace

QList<Token> tokens(const QString& sql)
{
    QList<Token> result;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const int begin = i;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            continue;
        }
        Kind kind;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // Quotes doubled inside stand for themselves.
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = c == QLatin1Char('\'') ? Kind::String : Kind::QuotedName;
        } else if (c == QLatin1Char('[')) {
            const int close = sql.indexOf(QLatin1Char(']'), i + 1);
            i = close < 0 ? n : close + 1;
            kind = Kind::QuotedName;
        } else if (isNameStart(c)) {
            while (i < n && isNamePart(sql[i]))
                ++i;
            kind = Kind::Word;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('.')
                             || ((sql[i] == QLatin1Char('+') || sql[i] == QLatin1Char('-'))
                                 && (sql[i - 1] == QLatin1Char('e') || sql[i - 1] == QLatin1Char('E')))))
                ++i;
            kind = Kind::Number;
        } else if (c == QLatin1Char('?') || c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) {
            ++i;
            while (i < n && isNamePart(sql[i]))
                ++i;
            kind = Kind::Parameter;
        } else {
            static const QStringList twoCharacters{"<=", ">=", "<>", "!=", "==", "||", "<<", ">>", "->"};
            i += (i + 1 < n && twoCharacters.contains(sql.mid(i, 2))) ? 2 : 1;
            kind = Kind::Symbol;
        }
        result.append(Token{kind, sql.mid(begin, i - begin), begin, i});
    }
    return result;
}

bool isBlank(const QString& sql)
{
    return tokens(sql).isEmpty();
}

} // namespace engine::sqltext
