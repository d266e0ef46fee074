#include "SqlFunctions.h"

#include "Dates.h"
#include "Dialect.h"
#include "EngineError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

namespace {

// ---------------------------------------------------------------------------------------------------
// Arguments and results

// A number in the plain form the program shows: "12" for a whole number, "2.5", "1e+20".
int formatNumber(double value, char* buffer, size_t size)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::snprintf(buffer, size, "%lld", static_cast<long long>(value));
    return std::snprintf(buffer, size, "%.15g", value);
}

// The text of an argument without copying a text value: numbers are written into a small buffer, so
// like() allocates nothing per row.
class TextArg {
public:
    explicit TextArg(sqlite3_value* value)
    {
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            m_size = std::snprintf(m_buffer, sizeof m_buffer, "%lld",
                                   static_cast<long long>(sqlite3_value_int64(value)));
            m_data = m_buffer;
            break;
        case SQLITE_FLOAT:
            m_size = formatNumber(sqlite3_value_double(value), m_buffer, sizeof m_buffer);
            m_data = m_buffer;
            break;
        default:
            m_data = reinterpret_cast<const char*>(sqlite3_value_text(value));
            m_size = sqlite3_value_bytes(value);
            if (!m_data) {
                m_data = "";
                m_size = 0;
            }
            break;
        }
    }
    TextArg(const TextArg&) = delete;
    TextArg& operator=(const TextArg&) = delete;

    std::string_view view() const { return {m_data, size_t(m_size)}; }
    QString toQString() const { return QString::fromUtf8(m_data, m_size); }

private:
    char m_buffer[40];
    const char* m_data = nullptr;
    int m_size = 0;
};

bool isNull(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_NULL;
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return true;
    }
    return false;
}

void resultText(sqlite3_context* context, std::string_view text)
{
    sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* context, const QString& message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(context, utf8.constData(), int(utf8.size()));
}

// A text read as a number: the whole text, blanks around allowed, C locale.
std::optional<double> numberFromText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A number argument (a text holding a number counts); None for any other text.
std::optional<double> numberArg(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    default:
        return numberFromText(TextArg(value).toQString());
    }
}

// A count or position argument, rounded half to even as the old engine rounded; None when it is no
// number. Reports the error itself.
std::optional<qint64> wholeArg(sqlite3_context* context, sqlite3_value* value, const char* function,
                               const char* what, qint64 minimum)
{
    std::optional<qint64> whole;
    if (sqlite3_value_type(value) == SQLITE_INTEGER) {
        whole = sqlite3_value_int64(value);
    } else if (const std::optional<double> number = numberArg(value); number && std::fabs(*number) < 9e18) {
        whole = qint64(std::nearbyint(*number));
    }
    if (!whole) {
        resultError(context, QStringLiteral("%1 needs a number as its %2, not \"%3\".")
                                 .arg(QLatin1String(function), QLatin1String(what), TextArg(value).toQString()));
        return std::nullopt;
    }
    if (*whole < minimum) {
        resultError(context, QStringLiteral("%1 needs a %2 of %3 or more, not %4.")
                                 .arg(QLatin1String(function), QLatin1String(what))
                                 .arg(minimum)
                                 .arg(*whole));
        return std::nullopt;
    }
    return whole;
}

// Byte offset after `count` characters of UTF-8 text from byte offset `from`.
size_t skipChars(std::string_view text, size_t from, qint64 count)
{
    size_t i = from;
    while (count > 0 && i < text.size()) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        --count;
    }
    return i;
}

qint64 countChars(std::string_view text)
{
    qint64 count = 0;
    for (const char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------------
// Text functions

void sqlLeft(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<qint64> length = wholeArg(context, argv[1], "Left", "length", 0);
    if (!length)
        return;
    const TextArg text(argv[0]);
    resultText(context, text.view().substr(0, skipChars(text.view(), 0, *length)));
}

void sqlRight(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<qint64> length = wholeArg(context, argv[1], "Right", "length", 0);
    if (!length)
        return;
    const TextArg text(argv[0]);
    const qint64 total = countChars(text.view());
    const size_t start = total > *length ? skipChars(text.view(), 0, total - *length) : 0;
    resultText(context, text.view().substr(start));
}

void sqlMid(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<qint64> start = wholeArg(context, argv[1], "Mid", "start", 1);
    if (!start)
        return;
    std::optional<qint64> length = std::numeric_limits<qint64>::max();
    if (argc == 3 && !(length = wholeArg(context, argv[2], "Mid", "length", 0)))
        return;
    const TextArg text(argv[0]);
    const size_t from = skipChars(text.view(), 0, *start - 1);
    const size_t to = skipChars(text.view(), from, *length);
    resultText(context, text.view().substr(from, to - from));
}

void sqlLen(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, countChars(TextArg(argv[0]).view()));
}

void sqlUCase(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    resultText(context, TextArg(argv[0]).toQString().toUpper());
}

void sqlLCase(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    resultText(context, TextArg(argv[0]).toQString().toLower());
}

// Trim, LTrim and RTrim remove blanks only, not tabs or line breaks, as the old engine did.
void trimBlanks(sqlite3_context* context, sqlite3_value* value, bool left, bool right)
{
    if (isNull(value))
        return sqlite3_result_null(context);
    const TextArg text(value);
    std::string_view view = text.view();
    while (left && !view.empty() && view.front() == ' ')
        view.remove_prefix(1);
    while (right && !view.empty() && view.back() == ' ')
        view.remove_suffix(1);
    resultText(context, view);
}

void sqlTrim(sqlite3_context* context, int, sqlite3_value** argv)
{
    trimBlanks(context, argv[0], true, true);
}

void sqlLTrim(sqlite3_context* context, int, sqlite3_value** argv)
{
    trimBlanks(context, argv[0], true, false);
}

void sqlRTrim(sqlite3_context* context, int, sqlite3_value** argv)
{
    trimBlanks(context, argv[0], false, true);
}

// The characters of a text, case-folded one by one so that positions stay positions in characters.
std::u32string foldedChars(sqlite3_value* value)
{
    const QList<uint> ucs4 = TextArg(value).toQString().toUcs4();
    std::u32string folded;
    folded.reserve(size_t(ucs4.size()));
    for (const uint c : ucs4)
        folded.push_back(QChar::toCaseFolded(char32_t(c)));
    return folded;
}

void sqlInStr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    qint64 start = 1;
    if (argc == 3) {
        const std::optional<qint64> given = wholeArg(context, argv[0], "InStr", "start", 1);
        if (!given)
            return;
        start = *given;
    }
    const std::u32string text = foldedChars(argv[argc - 2]);
    const std::u32string part = foldedChars(argv[argc - 1]);
    const qint64 length = qint64(text.size());
    if (length == 0 || start > length + (part.empty() ? 1 : 0))
        return sqlite3_result_int64(context, 0);
    const size_t found = text.find(part, size_t(start - 1));
    sqlite3_result_int64(context, found == std::u32string::npos ? 0 : qint64(found) + 1);
}

// ---------------------------------------------------------------------------------------------------
// Null handling and conversions

// True for a number other than 0 and for a text that reads as such a number or is "True".
bool isTrue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(value) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(value) != 0.0;
    default: {
        const QString text = TextArg(value).toQString().trimmed();
        if (const std::optional<double> number = numberFromText(text))
            return *number != 0.0;
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    }
}

void sqlIIf(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_result_value(context, isTrue(argv[0]) ? argv[1] : argv[2]);
}

void sqlNz(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (!isNull(argv[0]))
        return sqlite3_result_value(context, argv[0]);
    if (argc == 2)
        return sqlite3_result_value(context, argv[1]);
    sqlite3_result_text(context, "", 0, SQLITE_STATIC);
}

// Val: the number a text starts with. Blanks, tabs and line feeds are skipped anywhere (Val("1 000")
// is 1000), "&H" and "&O" start hexadecimal and octal numbers; reading stops at the first character
// that cannot continue the number.
void sqlVal(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_result_value(context, argv[0]);

    std::string compact;
    for (const char c : TextArg(argv[0]).view()) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            compact.push_back(c);
    }
    size_t i = 0;
    auto peek = [&](size_t k = 0) { return i + k < compact.size() ? compact[i + k] : '\0'; };

    if (peek() == '&' && (peek(1) == 'h' || peek(1) == 'H' || peek(1) == 'o' || peek(1) == 'O')) {
        const int base = (peek(1) == 'h' || peek(1) == 'H') ? 16 : 8;
        i += 2;
        qint64 value = 0;
        for (; i < compact.size(); ++i) {
            const int digit = std::isxdigit(static_cast<unsigned char>(compact[i]))
                                  ? (std::isdigit(static_cast<unsigned char>(compact[i]))
                                         ? compact[i] - '0'
                                         : std::tolower(static_cast<unsigned char>(compact[i])) - 'a' + 10)
                                  : 99;
            if (digit >= base || value > (std::numeric_limits<qint64>::max() >> 4))
                break;
            value = value * base + digit;
        }
        return sqlite3_result_int64(context, value);
    }

    std::string number;
    if (peek() == '+' || peek() == '-')
        number.push_back(compact[i++]);
    bool digits = false;
    bool whole = true;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
        number.push_back(compact[i++]);
        digits = true;
    }
    if (peek() == '.') {
        number.push_back(compact[i++]);
        whole = false;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            number.push_back(compact[i++]);
            digits = true;
        }
    }
    if (!digits)
        return sqlite3_result_int64(context, 0);
    // An exponent (E or D, as the old engine also read) counts only when digits follow it.
    if (peek() == 'e' || peek() == 'E' || peek() == 'd' || peek() == 'D') {
        size_t k = 1;
        if (peek(k) == '+' || peek(k) == '-')
            ++k;
        if (std::isdigit(static_cast<unsigned char>(peek(k)))) {
            number.push_back('e');
            for (size_t j = 1; j < k; ++j)
                number.push_back(peek(j));
            i += k;
            while (std::isdigit(static_cast<unsigned char>(peek())))
                number.push_back(compact[i++]);
            whole = false;
        }
    }
    if (whole && number.size() < 19)
        return sqlite3_result_int64(context, std::stoll(number));
    sqlite3_result_double(context, std::strtod(number.c_str(), nullptr));
}

void sqlCStr(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    resultText(context, TextArg(argv[0]).view());
}

// CDbl, CInt and CLng: a text must hold a number and nothing else.
std::optional<double> convertibleNumber(sqlite3_context* context, sqlite3_value* value, const char* function)
{
    const std::optional<double> number = numberArg(value);
    if (!number) {
        resultError(context, QStringLiteral("%1 cannot read \"%2\" as a number.")
                                 .arg(QLatin1String(function), TextArg(value).toQString()));
    }
    return number;
}

void sqlCDbl(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    if (const std::optional<double> number = convertibleNumber(context, argv[0], "CDbl"))
        sqlite3_result_double(context, *number);
}

// Rounds half to even, as the old engine's CInt and CLng did (CInt(2.5) is 2, CInt(3.5) is 4).
void roundToWhole(sqlite3_context* context, sqlite3_value* value, const char* function, qint64 low, qint64 high)
{
    if (isNull(value))
        return sqlite3_result_null(context);
    if (sqlite3_value_type(value) == SQLITE_INTEGER) {
        const qint64 whole = sqlite3_value_int64(value);
        if (whole >= low && whole <= high)
            return sqlite3_result_int64(context, whole);
    }
    const std::optional<double> number = convertibleNumber(context, value, function);
    if (!number)
        return;
    const double rounded = std::nearbyint(*number);
    if (rounded < double(low) || rounded > double(high)) {
        return resultError(context, QStringLiteral("%1 cannot hold %2: it takes whole numbers from %3 to %4.")
                                        .arg(QLatin1String(function), TextArg(value).toQString())
                                        .arg(low)
                                        .arg(high));
    }
    sqlite3_result_int64(context, qint64(rounded));
}

void sqlCInt(sqlite3_context* context, int, sqlite3_value** argv)
{
    roundToWhole(context, argv[0], "CInt", -32768, 32767);
}

void sqlCLng(sqlite3_context* context, int, sqlite3_value** argv)
{
    roundToWhole(context, argv[0], "CLng", std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
}

// ---------------------------------------------------------------------------------------------------
// Dates

std::optional<dates::DateTime> dateArg(sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    return dates::parseDateTime(TextArg(value).toQString());
}

void sqlYear(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (const std::optional<dates::DateTime> value = dateArg(argv[0]))
        return sqlite3_result_int(context, value->date.year());
    sqlite3_result_null(context);
}

void sqlMonth(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (const std::optional<dates::DateTime> value = dateArg(argv[0]))
        return sqlite3_result_int(context, value->date.month());
    sqlite3_result_null(context);
}

void sqlDay(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (const std::optional<dates::DateTime> value = dateArg(argv[0]))
        return sqlite3_result_int(context, value->date.day());
    sqlite3_result_null(context);
}

void sqlDateValue(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (const std::optional<dates::DateTime> value = dateArg(argv[0]))
        return resultText(context, dates::isoDate(value->date));
    sqlite3_result_null(context);
}

void sqlNow(sqlite3_context* context, int, sqlite3_value**)
{
    const QDateTime now = QDateTime::currentDateTime();
    resultText(context, dates::isoDateTime(now.date(), now.time()));
}

void sqlDate(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, dates::isoDate(QDate::currentDate()));
}

// ---------------------------------------------------------------------------------------------------
// LIKE

void deletePattern(void* pattern)
{
    delete static_cast<dialect::LikePattern*>(pattern);
}

// like(pattern, text). The pattern is read once per statement when it is a literal or a bound
// parameter (SQLite keeps it as auxiliary data of argument 0), so each row costs one match.
void sqlLike(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(context);
    auto* pattern = static_cast<dialect::LikePattern*>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<dialect::LikePattern> fresh;
    if (!pattern) {
        fresh = std::make_unique<dialect::LikePattern>(TextArg(argv[0]).view());
        pattern = fresh.get();
    }
    sqlite3_result_int(context, pattern->matches(TextArg(argv[1]).view()) ? 1 : 0);
    // Handed over last: SQLite may destroy it at once.
    if (fresh)
        sqlite3_set_auxdata(context, 0, fresh.release(), deletePattern);
}

struct Function {
    const char* name;
    int arguments;
    bool deterministic;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
};

const Function kFunctions[] = {
    {"left", 2, true, sqlLeft},
    {"right", 2, true, sqlRight},
    {"mid", 2, true, sqlMid},
    {"mid", 3, true, sqlMid},
    {"len", 1, true, sqlLen},
    {"ucase", 1, true, sqlUCase},
    {"lcase", 1, true, sqlLCase},
    {"trim", 1, true, sqlTrim},
    {"ltrim", 1, true, sqlLTrim},
    {"rtrim", 1, true, sqlRTrim},
    {"instr", 2, true, sqlInStr},
    {"instr", 3, true, sqlInStr},
    {"iif", 3, true, sqlIIf},
    {"nz", 1, true, sqlNz},
    {"nz", 2, true, sqlNz},
    {"val", 1, true, sqlVal},
    {"cstr", 1, true, sqlCStr},
    {"cdbl", 1, true, sqlCDbl},
    {"cint", 1, true, sqlCInt},
    {"clng", 1, true, sqlCLng},
    {"year", 1, true, sqlYear},
    {"month", 1, true, sqlMonth},
    {"day", 1, true, sqlDay},
    {"datevalue", 1, true, sqlDateValue},
    {"now", 0, false, sqlNow},
    {"date", 0, false, sqlDate},
    // Only the two-argument like(): LIKE ... ESCAPE keeps SQLite's own "%" and "_" meaning, which the
    // engine's own look-ups in sqlite_master use. The old dialect had no ESCAPE.
    {"like", 2, true, sqlLike},
};

} // namespace

void registerSqlFunctions(sqlite3* db)
{
    for (const Function& function : kFunctions) {
        const int flags = SQLITE_UTF8 | (function.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, function.name, function.arguments, flags, nullptr,
                                                  function.call, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            throw EngineError(QStringLiteral("The database engine could not set up the SQL function %1: %2.")
                                  .arg(QLatin1String(function.name), QString::fromUtf8(sqlite3_errstr(rc))));
        }
    }
}

} // namespace engine
