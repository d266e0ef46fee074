/*
 * Checks the SQL dialect, the LIKE matcher and the date parsers against properties that must hold
 * for any input, returning an empty string when they hold and a sentence naming the input
 * otherwise. The dialect check tokenizes a statement, makes sure its tokens tile the source, then
 * translates both the statement and a copy with blanks between its tokens and compares the two
 * translations once they are tokenized again. The LIKE check decodes the bytes into code points by
 * hand and runs a small table-driven matcher built here against both of the engine's entry points.
 * The date check parses a text, then parses the forms the program writes for that date again.
 */
#include "FuzzChecks.h"

#include "core/engine/Dates.h"
#include "core/engine/Dialect.h"
#include "core/engine/EngineError.h"

#include <QChar>
#include <QHash>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace fuzzchecks {

namespace {

using engine::dialect::Token;
using engine::dialect::TokenKind;

std::string show(const QString& text)
{
    return text.toStdString();
}

// ---- dialect

std::optional<QList<Token>> tokensOf(const QString& sql)
{
    // An EngineError counts as a refusal and becomes nullopt; any other exception leaves the check
    // and is reported by the fuzzer as a crash.
    try {
        return engine::dialect::tokenize(sql);
    } catch (const engine::EngineError&) {
        return std::nullopt;
    }
}

std::optional<QString> translationOf(const QString& sql, std::string* refusal = nullptr)
{
    // When refusal is given, it receives the EngineError's text, so that checkDialect can show why
    // one of two translations was refused.
    try {
        return engine::dialect::translate(sql);
    } catch (const engine::EngineError& error) {
        if (refusal)
            *refusal = error.what();
        return std::nullopt;
    }
}

// What stands between the quotes of a quoted token in the source, its doubled quotes undone.
QString unquoted(const QString& source)
{
    // Expects the source to hold at least its two delimiters. '[' closes with ']', and any other
    // opener closes with itself; for example 'it''s' gives it''s between the quotes, and then
    // it's.
    const QChar open = source.front();
    const QChar close = open == u'[' ? QChar(u']') : open;
    QString inner = source.mid(1, source.size() - 2);
    inner.replace(QString(2, close), QString(close));
    return inner;
}

std::string checkTokens(const QString& sql, const QList<Token>& tokens)
{
    // at is where the previous token ended, so each token must begin exactly there and have a
    // positive length; together the tokens then cover the statement with no gap and no overlap.
    int at = 0;
    for (const Token& token : tokens) {
        if (token.position != at || token.length <= 0)
            return "token at " + std::to_string(token.position) + " does not follow the one ending at "
                   + std::to_string(at);
        const QString source = sql.mid(token.position, token.length);
        at += token.length;
        switch (token.kind) {
        case TokenKind::QuotedName:
        case TokenKind::String:
            if (token.text != unquoted(source))
                return "quoted token " + show(source) + " holds " + show(token.text);
            break;
        // A date literal holds its source without the first and the last character, with nothing
        // undone inside.
        case TokenKind::DateLiteral:
            if (token.text != source.mid(1, source.size() - 2))
                return "date literal " + show(source) + " holds " + show(token.text);
            break;
        default:
            if (token.text != source)
                return "token " + show(source) + " holds " + show(token.text);
            break;
        }
    }
    // Without this test, a statement whose last characters were left out of every token would
    // still pass.
    if (at != sql.size())
        return "tokens end at " + std::to_string(at) + " of " + std::to_string(sql.size());
    return {};
}

// The statement with one blank between every two tokens: the same statement in the dialect, since
// every token is already a token of its own.
QString spacedOut(const QList<Token>& tokens, const QString& sql)
{
    // Space tokens are copied as well and get a blank on each side, so the result only adds blanks
    // and never removes any.
    QString spaced;
    for (const Token& token : tokens) {
        if (!spaced.isEmpty())
            spaced += u' ';
        spaced += sql.mid(token.position, token.length);
    }
    return spaced;
}

QList<Token> withoutSpace(const QList<Token>& tokens)
{
    // Comparisons made through this function ignore blanks, so the extra blanks that spacedOut
    // adds can't count as a difference.
    QList<Token> kept;
    for (const Token& token : tokens) {
        if (token.kind != TokenKind::Space)
            kept.append(token);
    }
    return kept;
}

// Tokens side by side in the translation (no blank between) that SQLite would read as one: "-" "-"
// (a comment), "-" ">" (an operator), x and a quoted text (a blob).
std::string checkSqliteJoins(const QString& translated, const QList<Token>& tokens)
{
    // The tokens are those of the translation, so two neighbours in this list have no Space token
    // between them and stand side by side in the text.
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        const Token& a = tokens.at(i);
        const Token& b = tokens.at(i + 1);
        // A "-" followed by an operator that begins with "-" or ">" would be read by SQLite as
        // "--" or "->".
        const bool minus = a.kind == TokenKind::Operator && a.text == u"-";
        if (minus && b.kind == TokenKind::Operator && (b.text.startsWith(u'-') || b.text.startsWith(u'>')))
            return "\"" + show(a.text + b.text) + "\" in the translation " + show(translated);
        // Only a string whose source begins with a single quote counts, since that is the form
        // that follows x in a blob literal.
        if (a.kind == TokenKind::Word && a.text.compare(u"x", Qt::CaseInsensitive) == 0 && b.kind == TokenKind::String
            && translated.at(b.position) == u'\'')
            return "a blob x'..' in the translation " + show(translated);
    }
    return {};
}

std::string sameTokens(const QList<Token>& a, const QList<Token>& b, const QString& sa, const QString& sb)
{
    // The tokens are compared pairwise up to the shorter list, so the first differing token is
    // reported before any difference in count.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a.at(i).kind != b.at(i).kind || a.at(i).text != b.at(i).text)
            return "token " + std::to_string(i) + " is " + show(a.at(i).text) + " in " + show(sa) + " but "
                   + show(b.at(i).text) + " in " + show(sb);
    }
    if (a.size() != b.size())
        return std::to_string(a.size()) + " tokens in " + show(sa) + " but " + std::to_string(b.size()) + " in "
               + show(sb);
    return {};
}

} // namespace

std::string checkDialect(const uint8_t* data, size_t size)
{
    // Invalid UTF-8 becomes replacement characters here, so the dialect only ever sees well-formed
    // text.
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QList<Token>> tokens = tokensOf(sql);
    // When tokenize refuses a statement, translate must refuse it too.
    if (!tokens) {
        if (translationOf(sql))
            return "translate accepts what tokenize refuses: " + show(sql);
        return {};
    }
    if (std::string fault = checkTokens(sql, *tokens); !fault.empty())
        return fault;

    std::string refusal;
    const std::optional<QString> translated = translationOf(sql, &refusal);
    // The blank-separated copy must be refused exactly when the statement is refused; at most one
    // of the two refusal texts is filled, so joining them shows that one.
    const QString spacedSql = spacedOut(*tokens, sql);
    std::string spacedRefusal;
    const std::optional<QString> spaced = translationOf(spacedSql, &spacedRefusal);
    if (translated.has_value() != spaced.has_value())
        return "blanks between the tokens change whether " + show(sql) + " translates: " + refusal + spacedRefusal;
    if (!translated)
        return {};

    const std::optional<QList<Token>> out = tokensOf(*translated);
    const std::optional<QList<Token>> spacedOutTokens = tokensOf(*spaced);
    // Both translations must tokenize again; without their tokens, the comparisons below can't be
    // made.
    if (!out || !spacedOutTokens)
        return "the translation " + show(*translated) + " cannot be read again";

    // Every quoted text and bracketed name of the statement is in the translation as it was
    // (a name as "name", a text as 'text'; both read back as quoted tokens).
    QHash<QString, int> quoted;
    // Each quoted text and bracketed name of the statement adds one, and each String token of the
    // translation takes one away. A count left above zero is a lost text; extra strings in the
    // translation only drive counts below zero, which passes. For example [a b] and 'x' give {a b:
    // 1, x: 1}, and a translation that reads back as two String tokens "a b" and 'x' brings both
    // to 0.
    for (const Token& token : *tokens) {
        if (token.kind == TokenKind::String || token.kind == TokenKind::QuotedName)
            ++quoted[token.text];
    }
    for (const Token& token : *out) {
        if (token.kind == TokenKind::String)
            --quoted[token.text];
    }
    for (auto it = quoted.cbegin(); it != quoted.cend(); ++it) {
        if (it.value() > 0)
            return "the quoted text \"" + show(it.key()) + "\" of " + show(sql) + " is not in its translation "
                   + show(*translated);
    }

    // Blanks aside, the translation of the statement and that of its blank-separated copy must
    // hold the same tokens; a difference means two tokens ran together in one of them.
    if (std::string fault = sameTokens(withoutSpace(*out), withoutSpace(*spacedOutTokens), *translated, *spaced);
        !fault.empty())
        return "tokens run together: " + fault;
    if (std::string fault = checkSqliteJoins(*translated, *out); !fault.empty())
        return fault;
    return {};
}

// ---- LIKE

namespace {

// A character of a UTF-8 text: a code point, or kInvalid + the byte for a byte that is not part of a
// well-formed character (overlong forms, surrogates and values past U+10FFFF included).
constexpr char32_t kInvalid = 0x110000;

std::vector<char32_t> decode(std::string_view text)
{
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        // The length comes from the lead byte alone; a continuation byte (0x80 to 0xBF) as lead
        // gives length 0, which is always invalid.
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        bool ok = length != 0 && i + length <= text.size();
        for (size_t k = 1; ok && k < length; ++k) {
            ok = (byte(i + k) & 0xC0) == 0x80;
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // The smallest value for each length rejects overlong forms. For example C0 80 decodes to
        // 0, which is below 0x80, so it is refused.
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
        ok = ok && c >= smallest && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (ok) {
            out.push_back(c);
            i += length;
        } else {
            // Only the lead byte is consumed, so the byte after it is read again as a lead. For
            // example C0 80 gives kInvalid+0xC0 and then kInvalid+0x80, while C3 A9 gives
            // (0x03<<6)|0x29 = 0xE9.
            out.push_back(kInvalid + lead);
            ++i;
        }
    }
    return out;
}

char32_t folded(char32_t c)
{
    // Undecodable bytes are not folded, so one matches only the same byte.
    return c >= kInvalid ? c : QChar::toCaseFolded(c);
}

// One element of a pattern, read by the rules: * ? # [set] [!set], anything else itself.
struct Element {
    // AnyRun is *, AnyOne is ?, Digit is #, and Set is a bracketed list; ch is used only by
    // Literal, and negated and ranges only by Set.
    enum Kind { Literal, AnyRun, AnyOne, Digit, Set };
    Kind kind = Literal;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

Element element(Element::Kind kind, char32_t ch = 0)
{
    Element e;
    e.kind = kind;
    e.ch = ch;
    return e;
}

std::vector<Element> readPattern(const std::vector<char32_t>& p)
{
    std::vector<Element> elements;
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == U'*') {
            elements.push_back(element(Element::AnyRun));
        } else if (c == U'?') {
            elements.push_back(element(Element::AnyOne));
        } else if (c == U'#') {
            elements.push_back(element(Element::Digit));
        } else if (c == U'[') {
            // The set ends at the first ']' after '['; when there is none, the '[' is an ordinary
            // character and the rest of the pattern is read as usual.
            size_t close = i + 1;
            while (close < p.size() && p[close] != U']')
                ++close;
            if (close == p.size()) {
                elements.push_back(element(Element::Literal, U'['));
                continue;
            }
            Element set = element(Element::Set);
            size_t k = i + 1;
            if (k < close && p[k] == U'!') {
                set.negated = true;
                ++k;
            }
            while (k < close) {
                char32_t low = p[k];
                char32_t high = low;
                // A range needs a character after the '-' and before ']'. In "[a-]", 'a' and '-'
                // are two single characters.
                if (k + 2 < close && p[k + 1] == U'-') {
                    high = p[k + 2];
                    k += 2;
                }
                // A reversed range is turned around, so [z-a] holds the same characters as [a-z].
                set.ranges.push_back({std::min(low, high), std::max(low, high)});
                ++k;
            }
            i = close;
            // "[!]" is kept as a negated empty set, which matches any one character.
            if (set.ranges.empty() && !set.negated)
                continue; // "[]" stands for nothing
            elements.push_back(std::move(set));
        } else {
            elements.push_back(element(Element::Literal, c));
        }
    }
    return elements;
}

bool inRange(char32_t c, const std::pair<char32_t, char32_t>& range)
{
    return c >= range.first && c <= range.second;
}

// A set ignores letter case: a single character stands for every character that folds as it does; a
// range holds a character when it holds the character, its folded form or that form's capital.
bool inSet(char32_t c, const std::pair<char32_t, char32_t>& range)
{
    // Membership is tested on the character itself and on its folded form, and, for valid
    // characters, on the capital of that folded form. For example 'q' is in A-Z through its
    // capital Q.
    const char32_t f = folded(c);
    if (range.first == range.second)
        return f == folded(range.first);
    return inRange(c, range) || inRange(f, range) || (f < kInvalid && inRange(char32_t(QChar::toUpper(f)), range));
}

bool matchesOne(const Element& e, char32_t c)
{
    switch (e.kind) {
    case Element::Literal:
        return folded(c) == folded(e.ch);
    case Element::AnyOne:
        return true;
    // Only the ASCII digits count; other digit characters do not.
    case Element::Digit:
        return c >= U'0' && c <= U'9';
    case Element::Set: {
        bool in = false;
        for (const auto& range : e.ranges)
            in = in || inSet(c, range);
        // Being in any range and negation combine as an exclusive or.
        return in != e.negated;
    }
    // * never matches a single character here; plainMatch handles it on its own.
    case Element::AnyRun:
        break;
    }
    return false;
}

// Whether the text matches: matched[j] says whether the elements read so far match the first j
// characters, one row per element.
bool plainMatch(const std::vector<Element>& pattern, const std::vector<char32_t>& text)
{
    // matched[0] starts true because an empty pattern matches the empty prefix and nothing else.
    std::vector<char> matched(text.size() + 1, 0);
    matched[0] = 1;
    for (const Element& e : pattern) {
        std::vector<char> next(text.size() + 1, 0);
        for (size_t j = 0; j <= text.size(); ++j) {
            // * takes zero characters through matched[j], or one more character through next[j-1].
            // For example "a*" against "ab": the start {1,0,0}, after 'a' {0,1,0}, and after *
            // {0,1,1}, so the pattern matches.
            if (e.kind == Element::AnyRun)
                next[j] = matched[j] || (j > 0 && next[j - 1]);
            else
                next[j] = j > 0 && matched[j - 1] && matchesOne(e, text[j - 1]);
        }
        matched.swap(next);
    }
    return matched[text.size()];
}

} // namespace

std::string checkLike(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Only the first line break splits the input; the text keeps any later breaks, and is empty
    // when the input has none.
    const size_t lineBreak = input.find('\n');
    const std::string_view pattern = input.substr(0, lineBreak);
    const std::string_view text = lineBreak == std::string_view::npos ? std::string_view()
                                                                      : input.substr(lineBreak + 1);

    // The engine is given the raw bytes, while the plain matcher is given the code points from
    // decode.
    const bool engine = engine::dialect::LikePattern(pattern).matches(text);
    const bool plain = plainMatch(readPattern(decode(pattern)), decode(text));
    if (engine != plain)
        return "\"" + std::string(text) + "\" LIKE \"" + std::string(pattern) + "\": the engine says "
               + (engine ? "true" : "false") + ", the plain matcher " + (plain ? "true" : "false");

    // The QString entry point reads the same texts the same way (they are only the same texts when
    // both are well-formed UTF-8).
    const std::vector<char32_t> p = decode(pattern);
    const std::vector<char32_t> t = decode(text);
    const auto wellFormed = [](const std::vector<char32_t>& s) {
        for (char32_t c : s) {
            if (c >= kInvalid)
                return false;
        }
        return true;
    };
    // fromUtf8 would replace invalid bytes, so the QString entry point is only compared when both
    // texts decode without kInvalid.
    if (wellFormed(p) && wellFormed(t)) {
        const bool viaQString = engine::dialect::likeMatch(QString::fromUtf8(pattern.data(), qsizetype(pattern.size())),
                                                           QString::fromUtf8(text.data(), qsizetype(text.size())));
        if (viaQString != engine)
            return "likeMatch and LikePattern disagree on \"" + std::string(text) + "\" LIKE \"" + std::string(pattern)
                   + "\"";
    }
    return {};
}

// ---- dates

std::string checkDates(const uint8_t* data, size_t size)
{
    namespace dates = engine::dates;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QDate> date = dates::parseUserDate(text);
    const std::optional<dates::DateTime> dateTime = dates::parseDateTime(text);
    const std::string quoted = "\"" + show(text) + "\"";

    // A date that parses must be valid, must parse the same with blanks around it, and must parse
    // the same again from its ISO form.
    if (date) {
        if (!date->isValid())
            return quoted + " reads as an invalid date";
        if (dates::parseUserDate(QStringLiteral(" ") + text + QStringLiteral(" ")) != date)
            return quoted + " reads otherwise with blanks around";
        const QString iso = dates::isoDate(*date);
        if (dates::parseUserDate(iso) != date)
            return quoted + " is " + show(iso) + ", which reads otherwise";
        // The stored form is only required to read back for years from 1930 to 2029.
        if (date->year() >= 1930 && date->year() <= 2029) {
            const QString stored = dates::storedDate(*date);
            if (dates::parseUserDate(stored) != date)
                return quoted + " is stored as " + show(stored) + ", which reads otherwise";
        }
        // The date-and-time parser must then give the same date, with no time.
        if (!dateTime || dateTime->date != *date || dateTime->time)
            return quoted + " reads as a date, but not as the same date without a time of day";
    }
    if (dateTime) {
        if (!dateTime->date.isValid() || (dateTime->time && !dateTime->time->isValid()))
            return quoted + " reads as an invalid date or time";
        // A date and time without a time must also be accepted by the date parser, so the two
        // parsers agree in both directions.
        if (!dateTime->time && !date)
            return quoted + " reads as a date and time without a time, but not as a date";
        if (dateTime->time) {
            const QString iso = dates::isoDateTime(dateTime->date, *dateTime->time);
            const std::optional<dates::DateTime> back = dates::parseDateTime(iso);
            // The time that is read back is compared at whole seconds; for example 10:15:30.250 is
            // compared as 10:15:30.
            if (!back || back->date != dateTime->date
                || back->time != QTime(dateTime->time->hour(), dateTime->time->minute(), dateTime->time->second()))
                return quoted + " is " + show(iso) + ", which reads otherwise";
        }
    }
    return {};
}

} // namespace fuzzchecks
