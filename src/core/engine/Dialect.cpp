#include "Dialect.h"

#include "Dates.h"
#include "EngineError.h"

#include <QByteArray>

#include <array>
#include <cstring>
#include <utility>

namespace engine::dialect {

// ---------------------------------------------------------------------------------------------------
// Tokenizer

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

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

bool isWord(const Token& token, const char* word)
{
    return token.kind == TokenKind::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isOperator(const Token& token, const char* op)
{
    return token.kind == TokenKind::Operator && token.text == QLatin1String(op);
}

// Keywords after which a value may follow, so that a "#" there opens a date literal.
bool isValueKeyword(const Token& token)
{
    static const char* const keywords[] = {"select", "where",  "and",    "or",     "not",   "between", "like",
                                           "in",     "is",     "on",     "set",    "values", "when",   "then",
                                           "else",   "case",   "having", "by",     "distinct", "all",  "return",
                                           "exists", "glob",   "escape", "default", "limit", "offset", "xor",
                                           "mod"};
    for (const char* keyword : keywords) {
        if (isWord(token, keyword))
            return true;
    }
    return false;
}

// Whether a value can stand after the last token that is not a Space.
bool valueCanFollow(const Token* previous)
{
    if (!previous)
        return true;
    switch (previous->kind) {
    case TokenKind::Operator:
        return previous->text != u")";
    case TokenKind::Word:
        return isValueKeyword(*previous);
    default:
        return false;
    }
}

[[noreturn]] void unterminated(const QString& what, int position, const QString& closing)
{
    throw EngineError(QStringLiteral("The statement has %1 starting at character %2 without its closing %3.")
                          .arg(what)
                          .arg(position + 1)
                          .arg(closing));
}

} // namespace

QList<Token> tokenize(const QString& sql)
{
    QList<Token> tokens;
    qsizetype previous = -1; // the last token that is not a Space
    const qsizetype n = sql.size();
    auto at = [&](qsizetype i) { return i < n ? sql.at(i) : QChar(); };
    auto push = [&](TokenKind kind, QString text, qsizetype start, qsizetype end) {
        tokens.append(Token{kind, std::move(text), int(start), int(end - start)});
        if (kind != TokenKind::Space)
            previous = tokens.size() - 1;
    };

    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        const QChar c = sql.at(i);
        if (isBlank(c)) {
            while (i < n && isBlank(sql.at(i)))
                ++i;
            push(TokenKind::Space, sql.mid(start, i - start), start, i);
        } else if (c == u'-' && at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            push(TokenKind::Space, sql.mid(start, i - start), start, i);
        } else if (c == u'/' && at(i + 1) == u'*') {
            // Like SQLite, a comment left open runs to the end of the statement.
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            push(TokenKind::Space, sql.mid(start, i - start), start, i);
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            // A quote inside is written twice.
            QString value;
            ++i;
            for (;;) {
                if (i >= n) {
                    if (c == u'`')
                        unterminated(QStringLiteral("a name in backquotes"), int(start),
                                     QStringLiteral("backquote (`)"));
                    unterminated(QStringLiteral("a text"), int(start), QStringLiteral("quote (%1)").arg(c));
                }
                if (sql.at(i) == c) {
                    if (at(i + 1) != c)
                        break;
                    ++i;
                }
                value += sql.at(i);
                ++i;
            }
            ++i;
            push(c == u'`' ? TokenKind::QuotedName : TokenKind::String, value, start, i);
        } else if (c == u'[') {
            // A "]" inside a bracketed name is written twice ("[Min]] count]"), as the query wizard
            // writes a label holding one; any other "]" closes the name.
            QString name;
            ++i;
            for (;;) {
                if (i >= n)
                    unterminated(QStringLiteral("a name in brackets"), int(start), QStringLiteral("bracket (])"));
                if (sql.at(i) == u']') {
                    if (at(i + 1) != u']')
                        break;
                    ++i;
                }
                name += sql.at(i);
                ++i;
            }
            ++i;
            push(TokenKind::QuotedName, name, start, i);
        } else if (c == u'#' && valueCanFollow(previous < 0 ? nullptr : &tokens.at(previous))) {
            const qsizetype close = sql.indexOf(u'#', i + 1);
            if (close < 0)
                unterminated(QStringLiteral("a date"), int(start), QStringLiteral("\"#\""));
            i = close + 1;
            push(TokenKind::DateLiteral, sql.mid(start + 1, close - start - 1), start, i);
        } else if (isAsciiDigit(c)) {
            while (i < n && isAsciiDigit(sql.at(i)))
                ++i;
            if (at(i) == u'.') {
                ++i;
                while (i < n && isAsciiDigit(sql.at(i)))
                    ++i;
            }
            if (at(i) == u'e' || at(i) == u'E') {
                qsizetype j = i + 1;
                if (at(j) == u'+' || at(j) == u'-')
                    ++j;
                if (isAsciiDigit(at(j))) {
                    i = j;
                    while (i < n && isAsciiDigit(sql.at(i)))
                        ++i;
                }
            }
            push(TokenKind::Number, sql.mid(start, i - start), start, i);
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            push(TokenKind::Word, sql.mid(start, i - start), start, i);
        } else if (c == u'?') {
            ++i;
            while (i < n && isAsciiDigit(sql.at(i)))
                ++i;
            push(TokenKind::Parameter, sql.mid(start, i - start), start, i);
        } else {
            static const char* const pairs[] = {"<>", "<=", ">=", "||", "!=", "==", "<<", ">>"};
            i += 1;
            for (const char* pair : pairs) {
                if (c == QLatin1Char(pair[0]) && at(start + 1) == QLatin1Char(pair[1])) {
                    i = start + 2;
                    break;
                }
            }
            push(TokenKind::Operator, sql.mid(start, i - start), start, i);
        }
    }
    return tokens;
}

// ---------------------------------------------------------------------------------------------------
// Translation

namespace {

QString quotedName(const QString& name)
{
    QString escaped = name;
    escaped.replace(u'"', QLatin1String("\"\""));
    return u'"' + escaped + u'"';
}

QString textLiteral(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\'', QLatin1String("''"));
    return u'\'' + escaped + u'\'';
}

QString dateLiteral(const Token& token)
{
    const std::optional<dates::DateTime> value = dates::parseDateTime(token.text);
    if (!value) {
        throw EngineError(QStringLiteral("The date #%1# at character %2 of the statement is not a valid date.")
                              .arg(token.text)
                              .arg(token.position + 1));
    }
    if (value->time)
        return textLiteral(dates::isoDateTime(value->date, *value->time));
    return textLiteral(dates::isoDate(value->date));
}

bool isAllDigits(const QString& text)
{
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return !text.isEmpty();
}

class Translator {
public:
    explicit Translator(const QString& sql) : m_tokens(tokenize(sql))
    {
        const int n = int(m_tokens.size());
        m_out.reserve(n);
        for (const Token& token : m_tokens)
            m_out.append(sql.mid(token.position, token.length));
        m_before.resize(n);
        m_after.resize(n);
    }

    QString run()
    {
        rewriteTokens();
        for (int i = 0; i < m_tokens.size(); ++i) {
            if (isWord(m_tokens[i], "delete"))
                dropDeleteStar(i);
        }
        moveTopToLimit();
        collapseTrailingSemicolons();
        QString result;
        for (int i = 0; i < m_tokens.size(); ++i)
            result += m_before[i] + m_out[i] + m_after[i];
        return result;
    }

private:
    // The index of the next (or previous) token that is not a Space, or -1.
    int nextSignificant(int i) const
    {
        for (++i; i < m_tokens.size(); ++i) {
            if (m_tokens[i].kind != TokenKind::Space)
                return i;
        }
        return -1;
    }
    int previousSignificant(int i) const
    {
        for (--i; i >= 0; --i) {
            if (m_tokens[i].kind != TokenKind::Space)
                return i;
        }
        return -1;
    }
    const Token* tokenAt(int i) const { return i >= 0 ? &m_tokens[i] : nullptr; }

    void drop(int from, int to) // tokens from..to, both included
    {
        for (int i = from; i <= to; ++i)
            m_out[i].clear();
    }
    // Drops the tokens from..to and the blanks after them.
    void dropWithBlanks(int from, int to)
    {
        while (to + 1 < m_tokens.size() && m_tokens[to + 1].kind == TokenKind::Space)
            ++to;
        drop(from, to);
    }

    void rewriteTokens()
    {
        for (int i = 0; i < m_tokens.size(); ++i) {
            const Token& token = m_tokens[i];
            switch (token.kind) {
            case TokenKind::QuotedName:
                m_out[i] = quotedName(token.text);
                break;
            case TokenKind::String:
                if (m_out[i].startsWith(u'"'))
                    m_out[i] = textLiteral(token.text);
                break;
            case TokenKind::DateLiteral:
                m_out[i] = dateLiteral(token);
                break;
            case TokenKind::Operator:
                if (token.text == u"&")
                    m_out[i] = QStringLiteral("||");
                break;
            case TokenKind::Word:
                rewriteWord(i);
                break;
            default:
                break;
            }
        }
    }

    void rewriteWord(int i)
    {
        const Token& token = m_tokens[i];
        const Token* previous = tokenAt(previousSignificant(i));
        const Token* next = tokenAt(nextSignificant(i));
        const bool qualified = previous && isOperator(*previous, ".");
        if ((isWord(token, "true") || isWord(token, "false")) && !qualified &&
            !(previous && isWord(*previous, "as")) && !(next && isOperator(*next, "."))) {
            m_out[i] = isWord(token, "true") ? QStringLiteral("1") : QStringLiteral("0");
        } else if ((isWord(token, "left") || isWord(token, "right")) && next && isOperator(*next, "(") && !qualified) {
            m_out[i] = quotedName(token.text);
        }
    }

    // "delete * from T" and "DELETE T.* FROM T": SQLite names no columns in a DELETE.
    void dropDeleteStar(int deleteIndex)
    {
        const int first = nextSignificant(deleteIndex);
        if (first < 0)
            return;
        int star = -1;
        if (isOperator(m_tokens[first], "*")) {
            star = first;
        } else if (m_tokens[first].kind == TokenKind::Word || m_tokens[first].kind == TokenKind::QuotedName) {
            const int dot = nextSignificant(first);
            const int afterDot = dot < 0 ? -1 : nextSignificant(dot);
            if (dot >= 0 && isOperator(m_tokens[dot], ".") && afterDot >= 0 && isOperator(m_tokens[afterDot], "*"))
                star = afterDot;
        }
        const int from = star < 0 ? -1 : nextSignificant(star);
        if (from >= 0 && isWord(m_tokens[from], "from"))
            dropWithBlanks(first, star);
    }

    // SELECT [DISTINCT|ALL] TOP n ... becomes SELECT [DISTINCT|ALL] ... LIMIT n, where the LIMIT closes
    // the SELECT that had the TOP: before the ")" of its subquery, before a ";" or at the end, after
    // any ORDER BY. A SELECT with TOP followed by UNION, INTERSECT or EXCEPT is wrapped as
    // SELECT * FROM (... LIMIT n), since SQLite allows LIMIT only at the end of a compound.
    void moveTopToLimit()
    {
        struct Level {
            int topSelect = -1; // the SELECT token that had TOP n
            QString limit;
        };
        std::vector<Level> levels(1);
        auto finish = [&](int end, bool wrap) {
            Level& level = levels.back();
            if (level.topSelect < 0)
                return;
            const int last = previousSignificant(end);
            if (wrap)
                m_before[level.topSelect] += QStringLiteral("SELECT * FROM (");
            m_after[last] += QStringLiteral(" LIMIT ") + level.limit + (wrap ? QStringLiteral(")") : QString());
            level = Level();
        };
        for (int i = 0; i < m_tokens.size(); ++i) {
            const Token& token = m_tokens[i];
            if (isOperator(token, "(")) {
                levels.emplace_back();
            } else if (isOperator(token, ")")) {
                if (levels.size() > 1) {
                    finish(i, false);
                    levels.pop_back();
                }
            } else if (isOperator(token, ";")) {
                finish(i, false);
            } else if (isWord(token, "union") || isWord(token, "intersect") || isWord(token, "except")) {
                finish(i, true);
            } else if (isWord(token, "select")) {
                int top = nextSignificant(i);
                if (top >= 0 && (isWord(m_tokens[top], "distinct") || isWord(m_tokens[top], "all")))
                    top = nextSignificant(top);
                if (top < 0 || !isWord(m_tokens[top], "top"))
                    continue;
                const int count = nextSignificant(top);
                if (count < 0 || m_tokens[count].kind != TokenKind::Number || !isAllDigits(m_tokens[count].text))
                    continue;
                const int afterCount = nextSignificant(count);
                if (afterCount >= 0 && isWord(m_tokens[afterCount], "percent")) {
                    throw EngineError(QStringLiteral("The statement asks for TOP %1 PERCENT at character %2; only "
                                                     "TOP with a number of records can be run.")
                                          .arg(m_tokens[count].text)
                                          .arg(m_tokens[top].position + 1));
                }
                levels.back().topSelect = i;
                levels.back().limit = m_tokens[count].text;
                dropWithBlanks(top, count);
            }
        }
        while (!levels.empty()) {
            finish(int(m_tokens.size()), false);
            levels.pop_back();
        }
    }

    // "select ...;;" would leave SQLite an empty second statement: keep the first of the trailing
    // semicolons.
    void collapseTrailingSemicolons()
    {
        int i = previousSignificant(int(m_tokens.size()));
        int firstTrailing = -1;
        while (i >= 0 && isOperator(m_tokens[i], ";")) {
            firstTrailing = i;
            i = previousSignificant(i);
        }
        if (firstTrailing < 0)
            return;
        for (int j = firstTrailing + 1; j < m_tokens.size(); ++j) {
            if (isOperator(m_tokens[j], ";"))
                m_out[j].clear();
        }
    }

    QList<Token> m_tokens;
    QList<QString> m_out;
    QList<QString> m_before;
    QList<QString> m_after;
};

} // namespace

QString translate(const QString& sql)
{
    return Translator(sql).run();
}

// ---------------------------------------------------------------------------------------------------
// LIKE

namespace {

constexpr std::array<unsigned char, 128> makeAsciiTable(bool upper)
{
    std::array<unsigned char, 128> table{};
    for (int c = 0; c < 128; ++c) {
        int mapped = c;
        if (!upper && c >= 'A' && c <= 'Z')
            mapped = c + ('a' - 'A');
        if (upper && c >= 'a' && c <= 'z')
            mapped = c - ('a' - 'A');
        table[c] = static_cast<unsigned char>(mapped);
    }
    return table;
}
constexpr std::array<unsigned char, 128> kAsciiLower = makeAsciiTable(false);
constexpr std::array<unsigned char, 128> kAsciiUpper = makeAsciiTable(true);

// Characters that are not valid UTF-8 stand for themselves as one character each, in a range no
// valid character decodes to (lone surrogates).
constexpr char32_t kInvalidByteBase = 0xDC00;

// The character at `s`, which moves past it.
inline char32_t decodeUtf8(const unsigned char*& s, const unsigned char* end)
{
    const unsigned char lead = *s;
    if (lead < 0x80) {
        ++s;
        return lead;
    }
    int length = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    }
    if (length == 0 || end - s < length) {
        ++s;
        return kInvalidByteBase + lead;
    }
    for (int k = 1; k < length; ++k) {
        if ((s[k] & 0xC0) != 0x80) {
            ++s;
            return kInvalidByteBase + lead;
        }
        c = (c << 6) | (s[k] & 0x3F);
    }
    if (c > 0x10FFFF) {
        ++s;
        return kInvalidByteBase + lead;
    }
    s += length;
    return c;
}

inline char32_t foldCase(char32_t c)
{
    return c < 0x80 ? kAsciiLower[c] : QChar::toCaseFolded(c);
}

inline char32_t upperCase(char32_t c)
{
    return c < 0x80 ? kAsciiUpper[c] : QChar::toUpper(c);
}

// The ASCII letters that a non-ASCII character folds to: KELVIN SIGN to "k", LATIN SMALL LETTER LONG
// S to "s". For any other ASCII character a byte above 0x7F can never match, so a search for it may
// skip such bytes without decoding them.
inline bool onlyAsciiMatches(char32_t folded)
{
    return folded < 0x80 && folded != u'k' && folded != u's';
}

} // namespace

LikePattern::LikePattern(std::string_view utf8Pattern)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8Pattern.data());
    const auto* end = p + utf8Pattern.size();
    while (p < end) {
        const char32_t c = decodeUtf8(p, end);
        switch (c) {
        case u'*':
            if (m_elements.empty() || m_elements.back().kind != Kind::AnyRun)
                m_elements.push_back({Kind::AnyRun});
            break;
        case u'?':
            m_elements.push_back({Kind::AnyOne});
            break;
        case u'#':
            m_elements.push_back({Kind::Digit});
            break;
        case u'[': {
            const void* found = std::memchr(p, ']', size_t(end - p));
            if (!found) {
                m_elements.push_back({Kind::Literal, false, u'['});
                break;
            }
            const auto* close = static_cast<const unsigned char*>(found);
            Element set{Kind::Set};
            if (p < close && *p == '!') {
                set.negated = true;
                ++p;
            }
            set.firstRange = int(m_ranges.size());
            while (p < close) {
                char32_t low = decodeUtf8(p, close);
                char32_t high = low;
                // A "-" between two characters makes a range; at either end it is itself.
                if (p + 1 < close && *p == '-') {
                    ++p;
                    high = decodeUtf8(p, close);
                    if (high < low)
                        std::swap(low, high);
                }
                m_ranges.push_back({low, high});
            }
            set.rangeCount = int(m_ranges.size()) - set.firstRange;
            p = close + 1;
            if (set.rangeCount == 0 && !set.negated)
                break; // "[]" matches an empty run
            if (set.rangeCount == 1 && !set.negated && m_ranges.back().low == m_ranges.back().high) {
                // "[*]", "[#]", "[x]": the character itself.
                const char32_t literal = m_ranges.back().low;
                m_ranges.pop_back();
                m_elements.push_back({Kind::Literal, false, foldCase(literal)});
                break;
            }
            m_elements.push_back(set);
            break;
        }
        default:
            m_elements.push_back({Kind::Literal, false, foldCase(c)});
            break;
        }
    }
}

bool LikePattern::inSet(const Element& element, char32_t c) const
{
    const char32_t folded = foldCase(c);
    const char32_t upper = upperCase(folded);
    for (int r = element.firstRange; r < element.firstRange + element.rangeCount; ++r) {
        const Range& range = m_ranges[r];
        if ((c >= range.low && c <= range.high) || (folded >= range.low && folded <= range.high) ||
            (upper >= range.low && upper <= range.high))
            return true;
    }
    return false;
}

inline bool LikePattern::matchesOne(const Element& element, char32_t c) const
{
    switch (element.kind) {
    case Kind::Literal:
        return foldCase(c) == element.ch;
    case Kind::AnyOne:
        return true;
    case Kind::Digit:
        return c >= u'0' && c <= u'9';
    case Kind::Set:
        return inSet(element, c) != element.negated;
    case Kind::AnyRun:
        break;
    }
    return false;
}

bool LikePattern::matches(std::string_view utf8Text) const
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8Text.data());
    const auto* end = s + utf8Text.size();
    const Element* e = m_elements.data();
    const Element* const eEnd = e + m_elements.size();

    // Each element but "*" matches exactly one character, so on a mismatch it is enough to let the
    // last "*" take one more character and try again from there.
    const Element* starElement = nullptr;
    const unsigned char* starText = nullptr;

    // Moves `s` to the next place where the element after a "*" can match; false when there is none.
    auto seek = [&](const Element* element) {
        if (element->kind == Kind::Literal && element->ch < 0x80) {
            const unsigned char wanted = static_cast<unsigned char>(element->ch);
            const unsigned char other = kAsciiUpper[wanted];
            if (onlyAsciiMatches(element->ch)) {
                while (s < end && *s != wanted && *s != other)
                    ++s;
            } else {
                // "k" and "s" stop at the first byte of any non-ASCII character too, to decode it.
                while (s < end && *s != wanted && *s != other && *s < 0xC0)
                    ++s;
            }
        }
        return s < end;
    };

    for (;;) {
        if (e != eEnd && e->kind == Kind::AnyRun) {
            ++e; // runs of "*" are merged when the pattern is read
            if (e == eEnd)
                return true;
            starElement = e;
            if (!seek(e))
                return false;
            starText = s;
            continue;
        }
        if (s == end)
            return e == eEnd;
        if (e != eEnd) {
            const unsigned char* next = s;
            if (matchesOne(*e, decodeUtf8(next, end))) {
                s = next;
                ++e;
                continue;
            }
        }
        if (!starElement)
            return false;
        s = starText;
        decodeUtf8(s, end);
        if (!seek(starElement))
            return false;
        starText = s;
        e = starElement;
    }
}

bool likeMatch(const QString& pattern, const QString& text)
{
    const QByteArray utf8Pattern = pattern.toUtf8();
    const QByteArray utf8Text = text.toUtf8();
    return LikePattern(std::string_view(utf8Pattern.constData(), size_t(utf8Pattern.size())))
        .matches(std::string_view(utf8Text.constData(), size_t(utf8Text.size())));
}

} // namespace engine::dialect
