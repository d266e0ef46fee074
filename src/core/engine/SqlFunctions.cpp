/*
 * Makes the old dialect's functions, operators and aggregates callable from SQLite:
 * registerSqlFunctions registers each entry of kFunctions (one per name and argument count) and of
 * kAggregates on a connection. Scalar functions read their arguments through shared helpers:
 * TextArg for text without copying, numberArg and wholeArg for numbers, dateValue and dateArg for
 * dates. Each ends by setting a result or an error. A helper that reports an error returns None,
 * and its caller just returns. Most give Null for a Null argument. Dates travel as "yyyy-mm-dd[
 * hh:mm:ss]" texts and become day numbers from kDayZero for arithmetic.
 */
#include "SqlFunctions.h"

#include "Dates.h"
#include "Dialect.h"
#include "EngineError.h"
#include "SearchKey.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

namespace {

// ---------------------------------------------------------------------------------------------------
// Arguments and results

// A number as the old dialect's CStr writes it: "12" for a whole number, "2.5", up to 15 significant
// digits, and an exponent from 1E+15 up and below 0.0001: "1E+16", "1.5E-12", "1E-05".
int formatNumber(double value, char* buffer, size_t size)
{
    // Whole numbers below 1e15 print through long long, which the bound keeps in range. The rest
    // use %.15G, which drops trailing zeros and switches to an exponent at exponent 15 or below
    // -4: 1e15 gives "1E+15", 0.0001 gives "0.0001", 0.00001 gives "1E-05".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::snprintf(buffer, size, "%lld", static_cast<long long>(value));
    return std::snprintf(buffer, size, "%.15G", value);
}

// The text of an argument without copying a text value: numbers are written into a small buffer, so
// like() allocates nothing per row.
class TextArg {
public:
    // Integers and floats are printed into m_buffer, whose 40 bytes hold any long long and a
    // 15-digit %G with its exponent. Texts and blobs are viewed where SQLite keeps them.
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
            // sqlite3_value_text is called before sqlite3_value_bytes so that the count is of the
            // UTF-8 form just produced. A null pointer becomes an empty view.
            m_data = reinterpret_cast<const char*>(sqlite3_value_text(value));
            m_size = sqlite3_value_bytes(value);
            if (!m_data) {
                m_data = "";
                m_size = 0;
            }
            break;
        }
    }
    // Copies are refused because m_data may point into m_buffer, and a copy would still point into
    // the original's buffer.
    TextArg(const TextArg&) = delete;
    TextArg& operator=(const TextArg&) = delete;

    // The view lives only as long as this TextArg and the SQLite value it reads.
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
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so callers may pass views of temporaries and
    // local buffers.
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
    // After reporting, the calling function returns without setting another result. The helpers
    // below that report an error return None for that purpose.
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
        // Texts and blobs go through their UTF-8 text: "12" reads as 12, "12abc" as None.
        return numberFromText(TextArg(value).toQString());
    }
}

// A count or position argument, rounded half to even as the old engine rounded; None when it is no
// number. Reports the error itself.
std::optional<qint64> wholeArg(sqlite3_context* context, sqlite3_value* value, const char* function, const char* what,
                               qint64 minimum)
{
    std::optional<qint64> whole;
    // An integer is taken as it is. Anything else is rounded by nearbyint, which under the default
    // rounding mode goes half to even: 2.5 gives 2, 3.5 gives 4. The 9e18 bound keeps the cast
    // inside qint64.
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
    // Example: Left with length -1 reports "Left needs a length of 0 or more, not -1."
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
// Characters are counted as LIKE counts them: a byte that is not valid UTF-8 is one character.
size_t skipChars(std::string_view text, size_t from, qint64 count)
{
    // A count past the end stops at text.size(), so Left("abc", 10) keeps all three characters. A
    // count of 0 or less returns `from` unchanged.
    size_t i = from;
    while (count > 0 && i < text.size()) {
        i += dialect::characterLength(text, i);
        --count;
    }
    return i;
}

qint64 countChars(std::string_view text)
{
    qint64 count = 0;
    // Counts characters, not bytes: a two-byte UTF-8 letter counts once.
    for (size_t i = 0; i < text.size(); i += dialect::characterLength(text, i))
        ++count;
    return count;
}

// ---------------------------------------------------------------------------------------------------
// Date values

const QDate kDayZero(1899, 12, 30); // day 0 of the old dialect's date numbers

// A date value: the text a date literal or a date function gives, "yyyy-mm-dd" or
// "yyyy-mm-dd hh:mm:ss". Other texts, a site's "mm/dd/yy" among them, are texts.
std::optional<QDateTime> dateValue(sqlite3_value* value)
{
    // Only text values qualify, and only at exactly 10 or 19 bytes. A number is never a date here.
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    const TextArg arg(value);
    const std::string_view text = arg.view();
    if (text.size() != 10 && text.size() != 19)
        return std::nullopt;
    // digits gives -1 for any non-digit, which makes the QDate or QTime below invalid without a
    // check of its own.
    auto digits = [&](size_t from, size_t count) {
        int number = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            number = number * 10 + (text[i] - '0');
        }
        return number;
    };
    if (text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // A month 13 or a day 31 of a 30-day month makes the date invalid, and the text is then no
    // date.
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    if (!date.isValid())
        return std::nullopt;
    // A date without time stands for its midnight.
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const QTime time(digits(11, 2), digits(14, 2), digits(17, 2));
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// The date number of a date: days since 12/30/1899, the time of day as the fraction.
double serialOf(const QDateTime& value)
{
    // Example: kDayZero itself at 18:00 gives 0 + 64800000 / 86400000 = 0.75. Days before it give
    // negative numbers.
    return double(kDayZero.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromSerial(double number)
{
    // The day is the floor and the fraction is rounded to the second, counted forward from that
    // day's midnight. So -0.25 is day -1 at 18:00, 0.75 of a day.
    const double days = std::floor(number);
    const qint64 seconds = qint64(std::llround((number - days) * 86400.0));
    return QDateTime(kDayZero.addDays(qint64(days)), QTime(0, 0)).addSecs(seconds);
}

void resultDateTime(sqlite3_context* context, const QDateTime& value, bool withTime)
{
    // Years outside 100 to 9999 are refused for every result that comes through here, so CDate,
    // DateAdd, DateSerial and the date arithmetic share the same bounds.
    if (!value.date().isValid() || value.date().year() < 100 || value.date().year() > 9999)
        return resultError(context, QStringLiteral("The date is outside the years 100 to 9999."));
    // Midnight prints as the date alone even when withTime, so "yyyy-mm-dd 00:00:00" is not
    // produced here.
    if (withTime && value.time() != QTime(0, 0))
        return resultText(context, dates::isoDateTime(value.date(), value.time()));
    resultText(context, dates::isoDate(value.date()));
}

// A date number as a date, refusing numbers far outside the years 100 to 9999.
void resultSerial(sqlite3_context* context, double number)
{
    // 3e6 days is about 8,200 years either side of day zero. This coarse bound keeps the QDate
    // arithmetic in range, while resultDateTime applies the exact year limits.
    if (!std::isfinite(number) || std::fabs(number) > 3e6)
        return resultError(context, QStringLiteral("The date is outside the years 100 to 9999."));
    resultDateTime(context, fromSerial(number), true);
}

// ---------------------------------------------------------------------------------------------------
// Operators of the old dialect (the translator turns them into these calls; see Dialect.h)

// An operand of an arithmetic operator: a number, or a text that reads as one. Reports the error
// itself.
std::optional<double> operandNumber(sqlite3_context* context, sqlite3_value* value, const char* op)
{
    const std::optional<double> number = numberArg(value);
    if (!number) {
        resultError(context, QStringLiteral("Type mismatch: the operator %1 needs numbers, and \"%2\" is not one.")
                                 .arg(QLatin1String(op), TextArg(value).toQString()));
    }
    return number;
}

// A whole operand of \ and Mod: rounded half to even, as the old dialect rounds.
std::optional<qint64> operandWhole(sqlite3_context* context, sqlite3_value* value, const char* op)
{
    // An integer needs no rounding and no range check.
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return sqlite3_value_int64(value);
    const std::optional<double> number = operandNumber(context, value, op);
    if (!number)
        return std::nullopt;
    const double rounded = std::nearbyint(*number);
    if (std::fabs(rounded) >= 9.2e18) {
        resultError(context, QStringLiteral("Overflow: %1 is too large for the operator %2.")
                                 .arg(TextArg(value).toQString(), QLatin1String(op)));
        return std::nullopt;
    }
    return qint64(rounded);
}

void divisionByZero(sqlite3_context* context)
{
    resultError(context, QStringLiteral("Division by zero."));
}

// a / b: always floating point.
void sqlDivide(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<double> a = operandNumber(context, argv[0], "/");
    if (!a)
        return;
    const std::optional<double> b = operandNumber(context, argv[1], "/");
    if (!b)
        return;
    // Only an exact zero divides by zero, whether it came as 0, 0.0 or the text " 0 ".
    if (*b == 0.0)
        return divisionByZero(context);
    sqlite3_result_double(context, *a / *b);
}

// a \ b: both rounded half to even, the quotient truncated toward zero.
void sqlIntegerDivide(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<qint64> a = operandWhole(context, argv[0], "\\");
    if (!a)
        return;
    const std::optional<qint64> b = operandWhole(context, argv[1], "\\");
    if (!b)
        return;
    if (*b == 0)
        return divisionByZero(context);
    if (*b == -1)
        return sqlite3_result_int64(context, -*a);
    sqlite3_result_int64(context, *a / *b);
}

// a Mod b: the remainder of \ , with the sign of a.
void sqlModulo(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<qint64> a = operandWhole(context, argv[0], "Mod");
    if (!a)
        return;
    const std::optional<qint64> b = operandWhole(context, argv[1], "Mod");
    if (!b)
        return;
    if (*b == 0)
        return divisionByZero(context);
    // Every whole number is divisible by -1, so the remainder is 0. Answering here also keeps
    // qint64's minimum % -1, which C++ leaves undefined, from being computed.
    if (*b == -1)
        return sqlite3_result_int64(context, 0);
    // C++ % takes the sign of a: -7 Mod 2 is -1, 7 Mod -2 is 1. 7.5 Mod 2 rounds 7.5 to 8 first
    // and gives 0.
    sqlite3_result_int64(context, *a % *b);
}

void sqlPower(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<double> a = operandNumber(context, argv[0], "^");
    if (!a)
        return;
    const std::optional<double> b = operandNumber(context, argv[1], "^");
    if (!b)
        return;
    // A negative base with a fractional exponent gives NaN, and an overflow gives infinity. Both
    // become an error naming the operands, e.g. for (-8) ^ 0.5.
    const double result = std::pow(*a, *b);
    if (!std::isfinite(result)) {
        return resultError(context, QStringLiteral("%1 ^ %2 has no value as a number.")
                                        .arg(TextArg(argv[0]).toQString(), TextArg(argv[1]).toQString()));
    }
    sqlite3_result_double(context, result);
}

// a + b: a date and a number of days give a date; two texts are joined; otherwise numbers are added
// (a text that reads as a number counts).
void sqlAdd(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<QDateTime> dateA = dateValue(argv[0]);
    const std::optional<QDateTime> dateB = dateValue(argv[1]);
    // A date on either side makes this date arithmetic. A date becomes its day number, the other
    // side must read as a number, and the sum goes back to a date: "1899-12-30" + 1.5 gives
    // "1899-12-31 12:00:00".
    if (dateA || dateB) {
        const std::optional<double> a = dateA ? serialOf(*dateA) : operandNumber(context, argv[0], "+");
        if (!a)
            return;
        const std::optional<double> b = dateB ? serialOf(*dateB) : operandNumber(context, argv[1], "+");
        if (!b)
            return;
        return resultSerial(context, *a + *b);
    }
    // Two texts are joined even when both read as numbers: "1" + "2" gives "12", while "1" + 2
    // gives 3.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        std::string joined(TextArg(argv[0]).view());
        joined += TextArg(argv[1]).view();
        return resultText(context, joined);
    }
    // Two integers stay an integer unless their sum overflows qint64. They then fall through to a
    // floating-point sum.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        qint64 sum = 0;
        if (!__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &sum))
            return sqlite3_result_int64(context, sum);
    }
    const std::optional<double> a = operandNumber(context, argv[0], "+");
    if (!a)
        return;
    const std::optional<double> b = operandNumber(context, argv[1], "+");
    if (!b)
        return;
    sqlite3_result_double(context, *a + *b);
}

// a - b: a date less a date is a number of days, a date less a number a date; otherwise numbers are
// subtracted (a text that reads as a number counts).
void sqlSubtract(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<QDateTime> dateA = dateValue(argv[0]);
    const std::optional<QDateTime> dateB = dateValue(argv[1]);
    // This can come before the date checks because dates are texts, so two integers are never
    // dates.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        qint64 difference = 0;
        if (!__builtin_sub_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &difference))
            return sqlite3_result_int64(context, difference);
    }
    const std::optional<double> a = dateA ? serialOf(*dateA) : operandNumber(context, argv[0], "-");
    if (!a)
        return;
    const std::optional<double> b = dateB ? serialOf(*dateB) : operandNumber(context, argv[1], "-");
    if (!b)
        return;
    // Only date minus number gives a date. "1899-12-31" - "1899-12-30" gives the number 1.0, and a
    // number minus a date gives a plain number too.
    if (dateA && !dateB)
        return resultSerial(context, *a - *b);
    sqlite3_result_double(context, *a - *b);
}

// a & b: texts joined, a Null counting as an empty text; Null only when both are Null.
void sqlConcatenate(sqlite3_context* context, int, sqlite3_value** argv)
{
    // Unlike +, numbers are joined as their text: 1.5 & 2 gives "1.52".
    if (isNull(argv[0]) && isNull(argv[1]))
        return sqlite3_result_null(context);
    std::string joined;
    if (!isNull(argv[0]))
        joined = TextArg(argv[0]).view();
    if (!isNull(argv[1]))
        joined += TextArg(argv[1]).view();
    resultText(context, joined);
}

// resultTruth writes these two values. isTrue reads any non-zero number as true, so both -1 and 1
// count as True on the way in.
constexpr qint64 kTrue = -1;
constexpr qint64 kFalse = 0;

void resultTruth(sqlite3_context* context, bool value)
{
    sqlite3_result_int64(context, value ? kTrue : kFalse);
}

bool isTrue(sqlite3_value* value);

void sqlXor(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    // Operands count by isTrue, so "True" Xor 0 gives -1.
    resultTruth(context, isTrue(argv[0]) != isTrue(argv[1]));
}

void sqlEqv(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    resultTruth(context, isTrue(argv[0]) == isTrue(argv[1]));
}

// a Imp b: (Not a) Or b, with Null as unknown.
void sqlImp(sqlite3_context* context, int, sqlite3_value** argv)
{
    // A known False on the left or a known True on the right settles it even beside a Null: Null
    // Imp True and False Imp Null are both True. Otherwise any Null gives Null, as in Null Imp
    // False.
    if ((!isNull(argv[0]) && !isTrue(argv[0])) || (!isNull(argv[1]) && isTrue(argv[1])))
        return resultTruth(context, true);
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(context);
    resultTruth(context, false);
}

// The order of two values as the old dialect compares them: numbers by value (a text that reads as
// a number counts when the other is a number), texts ignoring case.
int compareValues(sqlite3_value* a, sqlite3_value* b)
{
    const bool aNumber = sqlite3_value_type(a) == SQLITE_INTEGER || sqlite3_value_type(a) == SQLITE_FLOAT;
    const bool bNumber = sqlite3_value_type(b) == SQLITE_INTEGER || sqlite3_value_type(b) == SQLITE_FLOAT;
    // The comparison is numeric only when at least one side is a number and both read as numbers.
    // 10 against "9" compares 10 > 9, while two texts "10" and "9" compare as text, "10" first,
    // and so do 10 and "abc".
    if (aNumber || bNumber) {
        const std::optional<double> x = numberArg(a);
        const std::optional<double> y = numberArg(b);
        if (x && y)
            return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    return TextArg(a).toQString().compare(TextArg(b).toQString(), Qt::CaseInsensitive);
}

// v Between a And b: the bounds in either order. 1 or 0 (a condition, as SQLite's BETWEEN gives).
void sqlBetween(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    sqlite3_value* low = argv[1];
    sqlite3_value* high = argv[2];
    // The bounds are put in order first, so 5 Between 10 And 1 is 1, just as 5 Between 1 And 10.
    if (compareValues(low, high) > 0)
        std::swap(low, high);
    sqlite3_result_int(context, compareValues(low, argv[0]) <= 0 && compareValues(argv[0], high) <= 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------
// Text functions

void sqlLeft(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    // The length goes through wholeArg, so 2.5 counts as 2 and a negative length is an error.
    const std::optional<qint64> length = wholeArg(context, argv[1], "Left", "length", 0);
    if (!length)
        return;
    const TextArg text(argv[0]);
    // skipChars turns the character count into a byte offset, so a multi-byte character is never
    // cut in two.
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
    // Right("abcde", 2): 5 characters, skip 3, leaving "de". A length at or above the total keeps
    // the whole text.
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
    // Without a third argument the length has no limit, which gives the rest of the text.
    std::optional<qint64> length = std::numeric_limits<qint64>::max();
    // The assignment sits in the condition: when wholeArg gives None, it has already reported the
    // error, and the call ends.
    if (argc == 3 && !(length = wholeArg(context, argv[2], "Mid", "length", 0)))
        return;
    const TextArg text(argv[0]);
    // Mid("abcdef", 3, 2) skips 2 characters to the byte offset of "c", then 2 more, giving "cd".
    // A start past the end gives an empty text.
    const size_t from = skipChars(text.view(), 0, *start - 1);
    const size_t to = skipChars(text.view(), from, *length);
    resultText(context, text.view().substr(from, to - from));
}

void sqlLen(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    // A number is counted through its printed text: Len(12.5) is 4.
    sqlite3_result_int64(context, countChars(TextArg(argv[0]).view()));
}

void sqlUCase(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    resultText(context, TextArg(argv[0]).toQString().toUpper());
}

void sqlSearchKey(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    // Most names are plain ASCII without apostrophes, and their key is the name itself: given back
    // as it came, without making a text of it (a picker's filter asks for every name of the list).
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto* bytes = sqlite3_value_text(argv[0]);
        const int size = sqlite3_value_bytes(argv[0]);
        if (std::all_of(bytes, bytes + size, [](unsigned char b) { return b < 0x80 && b != '\'' && b != '`'; }))
            return sqlite3_result_value(context, argv[0]);
    }
    // Numbers also reach searchKey through their printed text, so the result is a text.
    resultText(context, searchKey(TextArg(argv[0]).toQString()));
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
    // Only the space character counts. A tab or line break stops the trimming, so RTrim("a\t ")
    // gives "a\t".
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

std::optional<bool> ignoreCaseArg(sqlite3_context* context, sqlite3_value* value, const char* function);
std::u32string charsOf(sqlite3_value* value, bool fold);

void sqlInStr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    // With three or four arguments the start comes first, InStr(start, text, part[, compare]).
    // With two arguments there is no start.
    qint64 start = 1;
    if (argc >= 3) {
        const std::optional<qint64> given = wholeArg(context, argv[0], "InStr", "start", 1);
        if (!given)
            return;
        start = *given;
    }
    bool ignoreCase = true;
    if (argc == 4) {
        const std::optional<bool> given = ignoreCaseArg(context, argv[3], "InStr");
        if (!given)
            return;
        ignoreCase = *given;
    }
    // textArg says where the text sits: argv[0] in the two-argument form, argv[1] when a start
    // leads.
    const int textArg = argc == 2 ? 0 : 1;
    // Both sides are folded character by character when ignoring case, so the positions find
    // reports are character positions, made 1-based by the + 1 below.
    const std::u32string text = charsOf(argv[textArg], ignoreCase);
    const std::u32string part = charsOf(argv[textArg + 1], ignoreCase);
    const qint64 length = qint64(text.size());
    // An empty text gives 0. An empty part is found at the start itself, up to one past the end:
    // InStr(4, "abc", "") is 4, InStr(5, "abc", "") is 0.
    if (length == 0 || start > length + (part.empty() ? 1 : 0))
        return sqlite3_result_int64(context, 0);
    const size_t found = text.find(part, size_t(start - 1));
    // Example: InStr("Banana", "AN") ignoring case finds 0-based position 1 and gives 2.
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
        // Trimmed, so " 0 " is false and " true " is true. Any other text, "yes" included, is
        // false.
        const QString text = TextArg(value).toQString().trimmed();
        if (const std::optional<double> number = numberFromText(text))
            return *number != 0.0;
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    }
}

void sqlIIf(sqlite3_context* context, int, sqlite3_value** argv)
{
    // All three arguments arrive already evaluated. A Null condition counts as false and gives the
    // third.
    sqlite3_result_value(context, isTrue(argv[0]) ? argv[1] : argv[2]);
}

void sqlNz(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (!isNull(argv[0]))
        return sqlite3_result_value(context, argv[0]);
    if (argc == 2)
        return sqlite3_result_value(context, argv[1]);
    // Nz with one argument turns Null into an empty text rather than 0.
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

    // Blanks, tabs, line feeds and carriage returns are removed from the whole text before
    // reading, which is how "- 5" reads as -5.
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
            // A non-hex character maps to 99, which is at least any base and ends the loop. Digits
            // 8 and 9 end an octal number the same way, so "&O19" gives 1.
            const int digit = std::isxdigit(static_cast<unsigned char>(compact[i]))
                                  ? (std::isdigit(static_cast<unsigned char>(compact[i]))
                                         ? compact[i] - '0'
                                         : std::tolower(static_cast<unsigned char>(compact[i])) - 'a' + 10)
                                  : 99;
            // Stopping once value exceeds qint64's maximum / 16 keeps value * base + digit inside
            // qint64 for both bases. The digits read so far are the result.
            if (digit >= base || value > (std::numeric_limits<qint64>::max() >> 4))
                break;
            value = value * base + digit;
        }
        return sqlite3_result_int64(context, value);
    }

    std::string number;
    // The decimal part collects sign, digits and point into `number` for std::stoll or strtod.
    // `whole` stays true only while no point or exponent has been taken.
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
    // No digit at all, as in "abc", "-" or ".", gives 0.
    if (!digits)
        return sqlite3_result_int64(context, 0);
    // An exponent (E or D, as the old engine also read) counts only when digits follow it.
    if (peek() == 'e' || peek() == 'E' || peek() == 'd' || peek() == 'D') {
        size_t k = 1;
        if (peek(k) == '+' || peek(k) == '-')
            ++k;
        // The exponent letter is written as "e" because strtod does not read D: "1D3" gives
        // 1000.0, while "1E" alone stays the integer 1.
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
    // Under 19 characters the digits fit qint64 for stoll. A longer run goes to strtod as a
    // double. Val("42") gives the integer 42, Val("12.5kg") gives 12.5 and Val("12.") the double
    // 12.0.
    if (whole && number.size() < 19)
        return sqlite3_result_int64(context, std::stoll(number));
    sqlite3_result_double(context, std::strtod(number.c_str(), nullptr));
}

void sqlCStr(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    // A number comes out in the form TextArg prints: CStr(2.5) is "2.5", CStr(1e16) is "1E+16".
    resultText(context, TextArg(argv[0]).view());
}

// CDbl, CInt and CLng: a text must hold a number and nothing else.
std::optional<double> convertibleNumber(sqlite3_context* context, sqlite3_value* value, const char* function)
{
    // numberArg reads the whole trimmed text, so "12abc" fails here, where Val would give 12.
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
    // An integer already in range passes unchanged. One out of range falls through to the double
    // path and its range error.
    if (sqlite3_value_type(value) == SQLITE_INTEGER) {
        const qint64 whole = sqlite3_value_int64(value);
        if (whole >= low && whole <= high)
            return sqlite3_result_int64(context, whole);
    }
    const std::optional<double> number = convertibleNumber(context, value, function);
    if (!number)
        return;
    const double rounded = std::nearbyint(*number);
    // The range is checked after rounding: CInt(32767.4) gives 32767, while CInt(32767.5) rounds
    // to 32768 and is refused.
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
    // Only texts are read. A date number is no date here, so Year(2) is Null.
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    return dates::parseDateTime(TextArg(value).toQString());
}

void sqlYear(sqlite3_context* context, int, sqlite3_value** argv)
{
    // A text that is no date gives Null, not an error, unlike Weekday and the other functions that
    // go through dateTimeOrError.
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
    // Any time part is dropped from the result.
    if (const std::optional<dates::DateTime> value = dateArg(argv[0]))
        return resultText(context, dates::isoDate(value->date));
    sqlite3_result_null(context);
}

void sqlNow(sqlite3_context* context, int, sqlite3_value**)
{
    const QDateTime now = dates::now();
    resultText(context, dates::isoDateTime(now.date(), now.time()));
}

void sqlDate(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, dates::isoDate(dates::today()));
}

// Time()  the local time of day on day zero of the date numbers (12/30/1899), as a time literal
// (#7:00:00 AM#) gives a time: "1899-12-30 hh:mm:ss".
void sqlTime(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, dates::isoDateTime(QDate(1899, 12, 30), dates::now().time()));
}

// The time of day of a date with a time, of a time alone ("7:05 PM", "19:05:00") or of a date
// (midnight); None for a text that is none of these.
std::optional<QTime> timeArg(sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    const QString text = TextArg(value).toQString();
    std::optional<dates::DateTime> parsed = dates::parseDateTime(text);
    // A text with a colon that is no date is tried again as a time on day zero, so "7:05 PM"
    // reads.
    if (!parsed && text.contains(u':'))
        parsed = dates::parseDateTime(QStringLiteral("12/30/1899 ") + text.trimmed());
    if (!parsed)
        return std::nullopt;
    // A date without time gives midnight, so Hour of a plain date is 0.
    return parsed->time.value_or(QTime(0, 0));
}

void sqlHour(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (const std::optional<QTime> time = timeArg(argv[0]))
        return sqlite3_result_int(context, time->hour());
    sqlite3_result_null(context);
}

void sqlMinute(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (const std::optional<QTime> time = timeArg(argv[0]))
        return sqlite3_result_int(context, time->minute());
    sqlite3_result_null(context);
}

void sqlSecond(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (const std::optional<QTime> time = timeArg(argv[0]))
        return sqlite3_result_int(context, time->second());
    sqlite3_result_null(context);
}

// ---------------------------------------------------------------------------------------------------
// More of the old dialect's functions

void sqlIsNull(sqlite3_context* context, int, sqlite3_value** argv)
{
    // IsNull never gives Null: IsNull(Null) is -1, anything else 0.
    resultTruth(context, isNull(argv[0]));
}

// Int rounds down, Fix toward zero: Int(-2.5) is -3, Fix(-2.5) is -2. A whole number stays whole.
void roundDown(sqlite3_context* context, sqlite3_value* value, const char* function, bool towardZero)
{
    if (isNull(value))
        return sqlite3_result_null(context);
    // An integer is already whole and is given back as it is.
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return sqlite3_result_value(context, value);
    const std::optional<double> number = convertibleNumber(context, value, function);
    if (!number)
        return;
    // Int(-2.5) floors to -3, Fix(-2.5) truncates to -2.
    const double whole = towardZero ? std::trunc(*number) : std::floor(*number);
    // A text argument gives an integer result when it is below 9e15, while a float argument stays
    // a float: Int("2.7") is 2, Int(2.7) is 2.0.
    if (sqlite3_value_type(value) == SQLITE_TEXT && std::fabs(whole) < 9e15)
        return sqlite3_result_int64(context, qint64(whole));
    sqlite3_result_double(context, whole);
}

void sqlInt(sqlite3_context* context, int, sqlite3_value** argv)
{
    roundDown(context, argv[0], "Int", false);
}

void sqlFix(sqlite3_context* context, int, sqlite3_value** argv)
{
    roundDown(context, argv[0], "Fix", true);
}

void sqlSgn(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    // A text must read as a number in full: Sgn("-3") is -1, while Sgn("x") is an error.
    if (const std::optional<double> number = convertibleNumber(context, argv[0], "Sgn"))
        sqlite3_result_int(context, *number > 0 ? 1 : (*number < 0 ? -1 : 0));
}

// Str: a number as text with a leading blank where a minus sign would stand.
void sqlStr(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    const std::optional<double> number = convertibleNumber(context, argv[0], "Str");
    if (!number)
        return;
    char buffer[40];
    // The number is printed as CStr prints it: Str(5) gives " 5", Str(-5) "-5", Str(0) " 0".
    const int size = formatNumber(*number, buffer, sizeof buffer);
    std::string text(buffer, size_t(size));
    if (*number >= 0)
        text.insert(text.begin(), ' ');
    resultText(context, text);
}

// Asc: the code of the first character (its Unicode code point); Chr: the character of a code.
void sqlAsc(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    const QList<uint> characters = TextArg(argv[0]).toQString().toUcs4();
    if (characters.isEmpty())
        return resultError(context, QStringLiteral("Asc needs a text of at least one character; the text is empty."));
    // toUcs4 joins UTF-16 pairs, so a character outside the Basic Multilingual Plane gives its
    // full code point, not half of a pair.
    sqlite3_result_int64(context, characters.front());
}

void sqlChr(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    const std::optional<qint64> code = wholeArg(context, argv[0], "Chr", "character code", 0);
    if (!code)
        return;
    // Codes past 0x10FFFF and the surrogate range D800 to DFFF are refused. Code 0 is accepted.
    if (*code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF))
        return resultError(context, QStringLiteral("Chr has no character with the code %1.").arg(*code));
    const char32_t c = char32_t(*code);
    resultText(context, QString::fromUcs4(&c, 1));
}

constexpr qint64 kLongestText = 1000000000; // SQLite's own limit on a value

void sqlSpace(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    const std::optional<qint64> count = wholeArg(context, argv[0], "Space", "number of blanks", 0);
    if (!count)
        return;
    // The limit is checked before the text is built, so Space(2e9) fails without allocating.
    if (*count > kLongestText)
        return resultError(context, QStringLiteral("Space cannot make a text of %1 characters.").arg(*count));
    resultText(context, std::string(size_t(*count), ' '));
}

// String(n, c): n times the first character of c, or the character with the code c.
void sqlString(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<qint64> count = wholeArg(context, argv[0], "String", "number of characters", 0);
    if (!count)
        return;
    if (*count > kLongestText)
        return resultError(context, QStringLiteral("String cannot make a text of %1 characters.").arg(*count));
    QString one;
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        // Of a text only the first code point is repeated: String(2, "xyz") gives "xx".
        const QList<uint> characters = TextArg(argv[1]).toQString().toUcs4();
        if (characters.isEmpty())
            return resultError(context, QStringLiteral("String needs a character to repeat; the text is empty."));
        const char32_t c = characters.front();
        one = QString::fromUcs4(&c, 1);
    } else {
        // A number is a character code taken modulo 256: String(3, 65) and String(3, 321) both
        // give "AAA".
        const std::optional<qint64> code = wholeArg(context, argv[1], "String", "character code", 0);
        if (!code)
            return;
        const char32_t c = char32_t(*code % 256);
        one = QString::fromUcs4(&c, 1);
    }
    resultText(context, one.repeated(*count));
}

// The compare argument of InStr, Replace and StrComp: 0 compares exactly, 1 (and, for a query, the
// default) ignores letter case. None after reporting an error.
std::optional<bool> ignoreCaseArg(sqlite3_context* context, sqlite3_value* value, const char* function)
{
    // wholeArg with minimum -1 refuses -2 and below. The check below refuses 3 and up.
    const std::optional<qint64> compare = wholeArg(context, value, function, "compare", -1);
    if (!compare)
        return std::nullopt;
    if (*compare < -1 || *compare > 2) {
        resultError(context, QStringLiteral("%1 compares with 0 (exactly) or 1 (ignoring case), not %2.")
                                 .arg(QLatin1String(function))
                                 .arg(*compare));
        return std::nullopt;
    }
    // Only 0 compares exactly. -1, 1 and 2 all ignore case.
    return *compare != 0;
}

// The characters of a text, case-folded one by one when `fold`, so that positions stay positions in
// characters.
std::u32string charsOf(sqlite3_value* value, bool fold)
{
    const QList<uint> ucs4 = TextArg(value).toQString().toUcs4();
    std::u32string chars;
    chars.reserve(size_t(ucs4.size()));
    for (const uint c : ucs4)
        chars.push_back(fold ? QChar::toCaseFolded(char32_t(c)) : char32_t(c));
    return chars;
}

void sqlStrComp(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    bool ignoreCase = true;
    if (argc == 3) {
        const std::optional<bool> given = ignoreCaseArg(context, argv[2], "StrComp");
        if (!given)
            return;
        ignoreCase = *given;
    }
    // Code points are compared after folding, not by locale. Ignoring case, "a" comes before "B";
    // compared exactly, "B" (0x42) comes before "a" (0x61).
    const int order = charsOf(argv[0], ignoreCase).compare(charsOf(argv[1], ignoreCase));
    sqlite3_result_int(context, order < 0 ? -1 : (order > 0 ? 1 : 0));
}

// Replace(text, find, with[, start[, count[, compare]]]): the text from `start` on (the part before
// it is left out, as in the old dialect), with up to `count` (-1: every) occurrences of `find`
// replaced, ignoring case unless compare is 0.
void sqlReplace(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    qint64 start = 1;
    qint64 count = -1;
    bool ignoreCase = true;
    if (argc >= 4) {
        const std::optional<qint64> given = wholeArg(context, argv[3], "Replace", "start", 1);
        if (!given)
            return;
        start = *given;
    }
    if (argc >= 5) {
        // -1 replaces every occurrence and 0 replaces none. wholeArg refuses -2 and below.
        const std::optional<qint64> given = wholeArg(context, argv[4], "Replace", "count", -1);
        if (!given)
            return;
        count = *given;
    }
    if (argc >= 6) {
        const std::optional<bool> given = ignoreCaseArg(context, argv[5], "Replace");
        if (!given)
            return;
        ignoreCase = *given;
    }
    const QList<uint> text = TextArg(argv[0]).toQString().toUcs4();
    const std::u32string find = charsOf(argv[1], ignoreCase);
    const QString with = TextArg(argv[2]).toQString();
    // A start past the last character gives an empty text, not Null.
    if (start > text.size())
        return resultText(context, std::string_view());
    std::u32string rest;
    std::u32string folded;
    // The text from start on is kept twice: `rest` as written, for the output, and `folded`, for
    // searching. Folding one to one keeps the two aligned index by index.
    for (qsizetype i = start - 1; i < text.size(); ++i) {
        rest.push_back(char32_t(text[i]));
        folded.push_back(ignoreCase ? QChar::toCaseFolded(char32_t(text[i])) : char32_t(text[i]));
    }
    QString result;
    size_t from = 0;
    qint64 done = 0;
    // Each search resumes after the last match, so matches never overlap and inserted text is not
    // searched again: Replace("aaa", "aa", "b") gives "ba". An empty find replaces nothing.
    while (!find.empty() && (count < 0 || done < count)) {
        const size_t found = folded.find(find, from);
        if (found == std::u32string::npos)
            break;
        // Example: Replace("abcabc", "b", "x", 3) keeps "cabc" from position 3 and gives "caxc".
        // Unmatched parts come from `rest`, so their case is kept.
        result += QString::fromUcs4(rest.data() + from, qsizetype(found - from)) + with;
        from = found + find.size();
        ++done;
    }
    result += QString::fromUcs4(rest.data() + from, qsizetype(rest.size() - from));
    resultText(context, result);
}

// ---------------------------------------------------------------------------------------------------
// Date functions. Dates are given as the date literals give them: "yyyy-mm-dd", with
// " hh:mm:ss" when there is a time.

std::optional<QDateTime> dateTimeArg(sqlite3_value* value)
{
    // Unlike dateValue, this accepts any text dates::parseDateTime reads. A date without time
    // counts as midnight.
    if (const std::optional<dates::DateTime> parsed = dateArg(value))
        return QDateTime(parsed->date, parsed->time.value_or(QTime(0, 0)));
    return std::nullopt;
}

std::optional<QDateTime> dateTimeOrError(sqlite3_context* context, sqlite3_value* value, const char* function)
{
    std::optional<QDateTime> result = dateTimeArg(value);
    if (!result) {
        resultError(context, QStringLiteral("%1 cannot read \"%2\" as a date.")
                                 .arg(QLatin1String(function), TextArg(value).toQString()));
    }
    return result;
}

// CDate: a text that reads as a date, or a date number (days since 12/30/1899, the fraction the time).
void sqlCDate(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        // sqlite3_value_double reads integers as well, so 1 and 1.5 both work: 1.5 is the day
        // after day zero at noon.
        const double number = sqlite3_value_double(argv[0]);
        if (std::fabs(number) > 3e6)
            return resultError(context, QStringLiteral("CDate cannot read %1 as a date.").arg(number));
        return resultSerial(context, number);
    }
    if (const std::optional<QDateTime> value = dateTimeOrError(context, argv[0], "CDate"))
        resultDateTime(context, *value, true);
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

std::optional<Interval> intervalArg(sqlite3_context* context, sqlite3_value* value, const char* function)
{
    const QString text = TextArg(value).toQString().trimmed().toLower();
    // Names are compared after trimming and lower-casing, so "YYYY" and " q " are accepted. Each
    // name must match whole, which keeps "w" and "ww" apart.
    static const std::pair<const char*, Interval> names[] = {
        {"yyyy", Interval::Year}, {"q", Interval::Quarter}, {"m", Interval::Month}, {"y", Interval::DayOfYear},
        {"d", Interval::Day},     {"w", Interval::Weekday}, {"ww", Interval::Week}, {"h", Interval::Hour},
        {"n", Interval::Minute},  {"s", Interval::Second}};
    for (const auto& [name, interval] : names) {
        if (text == QLatin1String(name))
            return interval;
    }
    resultError(context, QStringLiteral("%1 does not know the interval \"%2\"; it takes yyyy, q, m, y, d, w, ww, h, "
                                        "n or s.")
                             .arg(QLatin1String(function), TextArg(value).toQString()));
    return std::nullopt;
}

// DateAdd(interval, number, date)
void sqlDateAdd(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<Interval> interval = intervalArg(context, argv[0], "DateAdd");
    if (!interval)
        return;
    const std::optional<double> number = convertibleNumber(context, argv[1], "DateAdd");
    if (!number)
        return;
    const std::optional<QDateTime> date = dateTimeOrError(context, argv[2], "DateAdd");
    if (!date)
        return;
    // Bounding the number at 1e9 keeps products such as n * 3600 seconds well inside qint64.
    if (std::fabs(*number) > 1e9)
        return resultError(context, QStringLiteral("DateAdd cannot add %1.").arg(*number));
    // The number is truncated toward zero: DateAdd("d", 1.9, x) adds one day, DateAdd("d", -1.9,
    // x) subtracts one.
    const qint64 n = qint64(std::trunc(*number));
    QDateTime result = *date;
    switch (*interval) {
    case Interval::Year:
        // Qt's addYears and addMonths keep the day within the target month, so one month after a
        // 31st lands on the last day of a shorter month.
        result = result.addYears(int(n));
        break;
    case Interval::Quarter:
        result = result.addMonths(int(n * 3));
        break;
    case Interval::Month:
        result = result.addMonths(int(n));
        break;
    case Interval::DayOfYear:
    case Interval::Day:
    // y, d and w all add plain days.
    case Interval::Weekday:
        result = result.addDays(n);
        break;
    case Interval::Week:
        result = result.addDays(n * 7);
        break;
    case Interval::Hour:
        result = result.addSecs(n * 3600);
        break;
    case Interval::Minute:
        result = result.addSecs(n * 60);
        break;
    case Interval::Second:
        result = result.addSecs(n);
        break;
    }
    resultDateTime(context, result, true);
}

// Seconds from day zero, the time of day included.
qint64 secondsOf(const QDateTime& value)
{
    // The integer division cuts off milliseconds, leaving whole seconds.
    return kDayZero.daysTo(value.date()) * 86400 + value.time().msecsSinceStartOfDay() / 1000;
}

qint64 floorDivide(qint64 a, qint64 b)
{
    // Rounds toward minus infinity, unlike /: floorDivide(-1, 7) is -1, where -1 / 7 is 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// DateDiff(interval, date1, date2): how many interval boundaries lie between the two dates
// (negative when date2 comes first). "w" counts whole weeks, "ww" the Sundays crossed.
void sqlDateDiff(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<Interval> interval = intervalArg(context, argv[0], "DateDiff");
    if (!interval)
        return;
    const std::optional<QDateTime> a = dateTimeOrError(context, argv[1], "DateDiff");
    if (!a)
        return;
    const std::optional<QDateTime> b = dateTimeOrError(context, argv[2], "DateDiff");
    if (!b)
        return;
    // Boundaries are counted, not whole intervals: from one year's December 31 to the next January
    // 1, "yyyy" gives 1 and "d" gives 1.
    const qint64 days = a->date().daysTo(b->date());
    qint64 result = 0;
    switch (*interval) {
    case Interval::Year:
        result = b->date().year() - a->date().year();
        break;
    case Interval::Quarter:
        // Quarters are numbered continuously as year * 4 + quarter index, so the difference counts
        // quarter boundaries across years.
        result = (b->date().year() * 4 + (b->date().month() - 1) / 3)
                 - (a->date().year() * 4 + (a->date().month() - 1) / 3);
        break;
    case Interval::Month:
        result = (b->date().year() * 12 + b->date().month()) - (a->date().year() * 12 + a->date().month());
        break;
    case Interval::DayOfYear:
    case Interval::Day:
        result = days;
        break;
    case Interval::Weekday:
        // Whole weeks, truncated toward zero: 13 days give 1, -13 days give -1.
        result = days / 7;
        break;
    case Interval::Week: {
        // Sundays: day 0 (12/30/1899) was a Saturday, so day 1 is a Sunday.
        const qint64 first = kDayZero.daysTo(a->date());
        const qint64 second = kDayZero.daysTo(b->date());
        // floorDivide(d - 1, 7) stays the same from a Sunday to the next Saturday and grows by one
        // at each Sunday. So the difference counts the Sundays after a up to and including b. From
        // day 0 to day 1 it gives 0 - (-1) = 1.
        result = floorDivide(second - 1, 7) - floorDivide(first - 1, 7);
        break;
    }
    case Interval::Hour:
        // The same boundary count by hours: 10:59 to 11:00 is 1, 10:00 to 10:59 is 0.
        result = floorDivide(secondsOf(*b), 3600) - floorDivide(secondsOf(*a), 3600);
        break;
    case Interval::Minute:
        result = floorDivide(secondsOf(*b), 60) - floorDivide(secondsOf(*a), 60);
        break;
    case Interval::Second:
        result = secondsOf(*b) - secondsOf(*a);
        break;
    }
    sqlite3_result_int64(context, result);
}

// 1 for Sunday to 7 for Saturday.
int weekdayOf(const QDate& date)
{
    // Qt numbers Monday 1 to Sunday 7. % 7 + 1 turns Sunday into 1 and Saturday into 7.
    return date.dayOfWeek() % 7 + 1;
}

// DatePart(interval, date). Weeks start on Sunday; week 1 holds January 1.
void sqlDatePart(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<Interval> interval = intervalArg(context, argv[0], "DatePart");
    if (!interval)
        return;
    const std::optional<QDateTime> value = dateTimeOrError(context, argv[1], "DatePart");
    if (!value)
        return;
    const QDate date = value->date();
    int result = 0;
    switch (*interval) {
    case Interval::Year:
        result = date.year();
        break;
    case Interval::Quarter:
        result = (date.month() - 1) / 3 + 1;
        break;
    case Interval::Month:
        result = date.month();
        break;
    case Interval::DayOfYear:
        result = date.dayOfYear();
        break;
    case Interval::Day:
        result = date.day();
        break;
    case Interval::Weekday:
        result = weekdayOf(date);
        break;
    case Interval::Week:
        // The day of the year is shifted by the weekday of January 1, so week 2 starts on the
        // first Sunday after it. With January 1 a Saturday (7), January 2 gives (1 + 6) / 7 + 1 =
        // 2.
        result = (date.dayOfYear() - 1 + weekdayOf(QDate(date.year(), 1, 1)) - 1) / 7 + 1;
        break;
    case Interval::Hour:
        result = value->time().hour();
        break;
    case Interval::Minute:
        result = value->time().minute();
        break;
    case Interval::Second:
        result = value->time().second();
        break;
    }
    sqlite3_result_int(context, result);
}

// DateSerial(year, month, day): months and days past their range carry over (month 13 is January of
// the next year, day 0 the last day of the month before); years 0-29 are 2000-2029, 30-99 1930-1999.
void sqlDateSerial(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<qint64> year = wholeArg(context, argv[0], "DateSerial", "year", -1000000);
    if (!year)
        return;
    const std::optional<qint64> month = wholeArg(context, argv[1], "DateSerial", "month", -1000000);
    if (!month)
        return;
    const std::optional<qint64> day = wholeArg(context, argv[2], "DateSerial", "day", -100000000);
    if (!day)
        return;
    // These bounds keep int(*month - 1) and the day count in range before any date arithmetic.
    // resultDateTime then refuses years outside 100 to 9999.
    if (*year > 9999 || *month > 1000000 || *day > 100000000)
        return resultError(context, QStringLiteral("DateSerial cannot make a date of these values."));
    qint64 y = *year;
    if (y >= 0 && y < 100)
        y += y < dates::kTwoDigitYearPivot ? 2000 : 1900;
    // Months count from January of the year and days from the first of that month. Month 14 of
    // year y is February of y + 1, and day 0 is the day before the first.
    const QDate first = QDate(int(y), 1, 1).addMonths(int(*month - 1));
    // false: DateSerial gives a date without a time.
    resultDateTime(context, QDateTime(first.addDays(*day - 1), QTime(0, 0)), false);
}

void sqlWeekday(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    if (const std::optional<QDateTime> value = dateTimeOrError(context, argv[0], "Weekday"))
        sqlite3_result_int(context, weekdayOf(value->date()));
}

// ---------------------------------------------------------------------------------------------------
// Format

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Digits of |value| rounded half away from zero to `decimals` places: the whole part and the
// fraction.
std::pair<std::string, std::string> roundedDigits(double value, int decimals)
{
    char buffer[400];
    const double scale = std::pow(10.0, decimals);
    double rounded = std::fabs(value);
    // A scaled value of 1e17 or more has no fraction left in a double and is printed as it is.
    // Below that, std::round rounds half away from zero, unlike Round: 2.5 at 0 places gives "3".
    if (rounded * scale < 1e17)
        rounded = std::round(rounded * scale) / scale;
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
    std::string text(buffer);
    const size_t dot = text.find('.');
    if (dot == std::string::npos)
        return {text, std::string()};
    return {text.substr(0, dot), text.substr(dot + 1)};
}

std::string grouped(const std::string& whole)
{
    std::string result;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: "1234567"
        // becomes "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            result += ',';
        result += whole[i];
    }
    return result;
}

// A number by a pattern of 0 (a digit always shown), # (a digit shown when there is one), "." and
// "," (thousands), "%" (times 100), with any other characters standing for themselves; "\x" and
// "text" in double quotes are literal. Up to four sections: positive;negative;zero;Null.
QString formatNumberPattern(double value, const QString& pattern)
{
    const QStringList sections = pattern.split(u';');
    QString section = sections.front();
    bool minus = value < 0;
    // A negative value with a non-empty second section prints through that section without a minus
    // sign, which the section writes its own way, e.g. "(0)". An empty section falls back to the
    // first.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        minus = false;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }

    // Read the section: literal text before and after the digits, and the shape of the digits.
    QString prefix;
    QString suffix;
    int wholeZeros = 0;
    int decimalsShown = 0;
    int decimalsAlways = 0;
    bool grouping = false;
    bool percent = false;
    bool seenDigit = false;
    bool seenPoint = false;
    bool digitsDone = false;
    // One pass sorts each character. A 0 or # before the point is a whole digit, after it a
    // decimal. The first literal after any digit ends the digits, so a later 0 or # is literal
    // text.
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        QString literal;
        if (c == u'"') {
            const qsizetype close = section.indexOf(u'"', i + 1);
            literal = section.mid(i + 1, (close < 0 ? section.size() : close) - i - 1);
            i = close < 0 ? section.size() : close;
        } else if (c == u'\\' && i + 1 < section.size()) {
            literal = section[++i];
        } else if ((c == u'0' || c == u'#') && !digitsDone) {
            seenDigit = true;
            if (seenPoint) {
                ++decimalsShown;
                // decimalsAlways ends at the last 0 after the point, so "0.0#" always shows one
                // decimal and at most two: 2.5 prints "2.5" and 2 prints "2.0".
                if (c == u'0')
                    decimalsAlways = decimalsShown;
            } else if (c == u'0') {
                // Only 0 counts toward the whole digits, so "#,##0" shows at least one digit while
                // "#" may show none.
                ++wholeZeros;
            }
            continue;
        } else if (c == u'.' && !seenPoint && !digitsDone) {
            seenPoint = true;
            seenDigit = true;
            continue;
        } else if (c == u',' && seenDigit && !seenPoint && !digitsDone) {
            // A comma means grouping only among the digits before the point. Where it stands there
            // does not matter.
            grouping = true;
            continue;
        } else {
            if (c == u'%')
                percent = true;
            literal = c;
        }
        if (seenDigit)
            digitsDone = true;
        (seenDigit ? suffix : prefix) += literal;
    }
    // A section without digits is printed as its literal text, e.g. a zero section "nil".
    if (!seenDigit)
        return prefix;
    if (percent)
        value *= 100;

    // Example: "#,##0.00" with 1234.5 has one whole zero and two decimals, both always shown.
    // roundedDigits gives "1234" and "50", grouping makes "1,234", and the result is "1,234.50".
    auto [whole, fraction] = roundedDigits(value, decimalsShown);
    while (int(fraction.size()) > decimalsAlways && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    // Leading zeros are removed, then as many as wholeZeros asks for are put back: 0.5 gives ".50"
    // with "#.00" and "0.50" with "0.00".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    while (int(whole.size()) < wholeZeros)
        whole.insert(whole.begin(), '0');
    if (grouping)
        whole = grouped(whole);
    std::string digits = whole;
    if (seenPoint)
        digits += "." + fraction; // "0.##" writes 5 as "5.", as the old dialect did
    // A value that rounds to zero prints no minus: -0.001 with "0.00" gives "0.00".
    const bool allZero = digits.find_first_of("123456789") == std::string::npos;
    return (minus && !allZero ? QStringLiteral("-") : QString()) + prefix + QString::fromLatin1(digits) + suffix;
}

// A date by a pattern of d dd ddd dddd, m mm mmm mmmm (minutes after h), y (day of the year), yy yyyy,
// q, w, ww, h hh, n nn, s ss, AM/PM am/pm A/P a/p, ":" and "/"; "\x" and "text" in double quotes
// are literal.
QString formatDatePattern(const QDateTime& value, const QString& pattern)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // Decided for the whole pattern, so an AM/PM anywhere makes every h use the 12-hour clock.
    const bool twelveHour = pattern.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive)
                            || pattern.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lower = c.toLower();
        qsizetype run = 1;
        // run is the length of the run of one letter, ignoring case, so "dddd" is one run of 4.
        while (i + run < pattern.size() && pattern[i + run].toLower() == lower)
            ++run;
        auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
        if (c == u'"') {
            const qsizetype close = pattern.indexOf(u'"', i + 1);
            out += pattern.mid(i + 1, (close < 0 ? pattern.size() : close) - i - 1);
            i = close < 0 ? pattern.size() : close + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < pattern.size()) {
            out += pattern[i + 1];
            i += 2;
            continue;
        }
        // AM/PM and A/P are matched before the single letters. The case of their first letter is
        // kept, so "am/pm" writes "am" or "pm".
        if (pattern.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            const QString mark = time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            out += pattern[i].isLower() ? mark.toLower() : mark;
            i += 5;
            continue;
        }
        if (pattern.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            const QString mark = time.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            out += pattern[i].isLower() ? mark.toLower() : mark;
            i += 3;
            continue;
        }
        bool hour = false;
        if (lower == u'd') {
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += two(date.day());
            else if (run == 3)
                out += QString::fromLatin1(kDayNames[date.dayOfWeek() % 7]).left(3);
            else
                out += QString::fromLatin1(kDayNames[date.dayOfWeek() % 7]);
        } else if (lower == u'm' && afterHour && run <= 2) {
            // After an hour, with only non-letters between as in "h:mm", m or mm means minutes.
            // mmm and longer stay month names.
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
        } else if (lower == u'm') {
            if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += two(date.month());
            else if (run == 3)
                out += QString::fromLatin1(kMonthNames[date.month() - 1]).left(3);
            else
                out += QString::fromLatin1(kMonthNames[date.month() - 1]);
        } else if (lower == u'y') {
            // y alone is the day of the year, yy or yyy the two-digit year, yyyy or longer the
            // full year.
            if (run == 1)
                out += QString::number(date.dayOfYear());
            else if (run < 4)
                out += two(date.year() % 100);
            else
                out += QString::number(date.year());
        } else if (lower == u'q') {
            out += QString::number((date.month() - 1) / 3 + 1);
        } else if (lower == u'w') {
            // w is the weekday, 1 for Sunday. ww is the week of the year, counted as DatePart
            // counts it.
            out += QString::number(run == 1 ? weekdayOf(date)
                                            : (date.dayOfYear() - 1 + weekdayOf(QDate(date.year(), 1, 1)) - 1) / 7 + 1);
        } else if (lower == u'h') {
            int h = time.hour();
            if (twelveHour) {
                // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? QString::number(h) : two(h);
            hour = true;
        } else if (lower == u'n') {
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
        } else if (lower == u's') {
            out += run == 1 ? QString::number(time.second()) : two(time.second());
        } else {
            // Any other character, a run of them included, is copied, so ":" and "/" print as
            // themselves, not as locale separators.
            out += pattern.mid(i, run);
        }
        // An h run lets a following m mean minutes. Any other letter clears that, while
        // non-letters keep it.
        if (hour)
            afterHour = true;
        else if (c.isLetter())
            afterHour = false;
        i += run;
    }
    return out;
}

// Format(value[, format]): the named formats General Number, Currency, Fixed, Standard, Percent,
// Scientific, Yes/No, True/False, On/Off, General Date, Long Date, Medium Date, Short Date, Long Time,
// Medium Time, Short Time (as on a United States system), or a pattern of digits or date parts.
// A value that reads as a date is formatted as a date; a text that is neither number nor date is
// given back as it is.
void sqlFormat(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    // A Null format counts as no format.
    const QString format = argc == 2 && !isNull(argv[1]) ? TextArg(argv[1]).toQString() : QString();
    const int type = sqlite3_value_type(argv[0]);
    std::optional<double> number;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        number = sqlite3_value_double(argv[0]);
    std::optional<QDateTime> date;
    bool withTime = false;
    if (type == SQLITE_TEXT) {
        // A text is a date when dates::parseDateTime reads it, else a number when it reads as one,
        // else neither. Integer and float values are always numbers, never dates.
        if (const std::optional<dates::DateTime> parsed = dateArg(argv[0])) {
            date = QDateTime(parsed->date, parsed->time.value_or(QTime(0, 0)));
            withTime = parsed->time.has_value();
        } else {
            number = numberFromText(TextArg(argv[0]).toQString());
        }
    }
    const QString name = format.toLower();
    // General Date: the date, with the time when there is one; a time alone (on day zero) without date.
    const QString generalDate = date && date->date() == kDayZero && withTime ? QStringLiteral("h:nn:ss AM/PM")
                                : withTime                                   ? QStringLiteral("m/d/yyyy h:nn:ss AM/PM")
                                                                             : QStringLiteral("m/d/yyyy");
    if (format.isEmpty()) {
        if (date)
            return resultText(context, formatDatePattern(*date, generalDate));
        // Without a format a number prints in the form TextArg gives it, and a text prints as it
        // is.
        return resultText(context, TextArg(argv[0]).view());
    }
    if (date) {
        // A format name not listed below is itself taken as a date pattern.
        QString pattern = format;
        if (name == u"general date")
            pattern = generalDate;
        else if (name == u"long date")
            pattern = QStringLiteral("dddd, mmmm d, yyyy");
        else if (name == u"medium date")
            pattern = QStringLiteral("dd-mmm-yy");
        else if (name == u"short date")
            pattern = QStringLiteral("m/d/yyyy");
        else if (name == u"long time")
            pattern = QStringLiteral("h:nn:ss AM/PM");
        else if (name == u"medium time")
            pattern = QStringLiteral("hh:nn AM/PM");
        else if (name == u"short time")
            pattern = QStringLiteral("hh:nn");
        return resultText(context, formatDatePattern(*date, pattern));
    }
    // A text that is neither date nor number ignores the format.
    if (!number)
        return resultText(context, TextArg(argv[0]).view());
    const double value = *number;
    if (name == u"general number") {
        char buffer[40];
        return resultText(context, std::string_view(buffer, size_t(formatNumber(value, buffer, sizeof buffer))));
    }
    if (name == u"currency") {
        const QString digits = formatNumberPattern(std::fabs(value), QStringLiteral("#,##0.00"));
        // A negative amount goes in parentheses unless it rounds to zero: -1234.5 gives
        // "($1,234.50)", -0.001 gives "$0.00".
        return resultText(context, value < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")))
                                       ? QStringLiteral("($%1)").arg(digits)
                                       : QStringLiteral("$") + digits);
    }
    if (name == u"fixed")
        return resultText(context, formatNumberPattern(value, QStringLiteral("0.00")));
    if (name == u"standard")
        return resultText(context, formatNumberPattern(value, QStringLiteral("#,##0.00")));
    if (name == u"percent")
        return resultText(context, formatNumberPattern(value, QStringLiteral("0.00%")));
    if (name == u"scientific") {
        char buffer[40];
        // Two decimals and an exponent of at least two digits: 1234.5 gives "1.23E+03".
        std::snprintf(buffer, sizeof buffer, "%.2E", value);
        return resultText(context, std::string_view(buffer));
    }
    if (name == u"yes/no")
        return resultText(context, value != 0 ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (name == u"true/false")
        return resultText(context, value != 0 ? QStringLiteral("True") : QStringLiteral("False"));
    if (name == u"on/off")
        return resultText(context, value != 0 ? QStringLiteral("On") : QStringLiteral("Off"));
    // A pattern holding any 0 or # is a number pattern.
    if (format.contains(QRegularExpression(QStringLiteral("[0#]"))))
        return resultText(context, formatNumberPattern(value, format));
    // A date pattern applied to a date number.
    if (std::fabs(value) < 3e6)
        return resultText(context, formatDatePattern(fromSerial(value), format));
    // For a number too far from day zero to be a date, the format text itself is the result.
    resultText(context, format);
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
    // The pattern set by an earlier row of the same statement comes back here. On the first row,
    // or when SQLite has not kept it, the pointer is null and the pattern is built for this row.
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

// Round(n[, places])  n rounded to `places` decimals (0 when not given), half to even as the old
// engine rounded (Round(2.5) is 2, Round(0.125, 2) is 0.12).
void sqlRound(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<double> number = convertibleNumber(context, argv[0], "Round");
    if (!number)
        return;
    qint64 places = 0;
    if (argc > 1) {
        // places is read as a number and then truncated, so Round(x, 1.9) rounds to 1 place.
        const std::optional<double> given = convertibleNumber(context, argv[1], "Round");
        if (!given)
            return;
        if (*given < 0 || *given > 15)
            return resultError(context, QStringLiteral("Round takes 0 to 15 decimal places, not %1.").arg(*given));
        places = qint64(*given);
    }
    // Only an integer with no places comes back as an integer. Every other result is a double,
    // e.g. Round(2.5) gives 2.0.
    if (places == 0 && sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(context, sqlite3_value_int64(argv[0]));
    const double scale = std::pow(10.0, double(places));
    // The scaled number is read to 15 significant digits first, so that 0.125 * 100 counts as 12.5.
    const double scaled = QString::number(*number * scale, 'g', 15).toDouble();
    // Example: Round(0.125, 2) scales to 12.5, nearbyint rounds half to even to 12, and dividing
    // by 100 gives 0.12.
    sqlite3_result_double(context, std::nearbyint(scaled) / scale);
}

// Aggregates: First(v) and Last(v), the value of the first and the last record of the group as the
// records are read (a Null too); Var(n) and StDev(n), the variance and standard deviation of a sample
// (n - 1), leaving Nulls out, Null for fewer than two values.
struct FirstLastState {
    // SQLite zeroes the aggregate context on its first use, so a new group starts with seen false
    // and no value.
    bool seen;
    sqlite3_value* value;
};

template <bool last>
void firstLastStep(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* state = static_cast<FirstLastState*>(sqlite3_aggregate_context(context, sizeof(FirstLastState)));
    if (!state)
        return sqlite3_result_error_nomem(context);
    // First keeps the first value and ignores later rows. Last replaces its value on every row.
    if (state->seen && !last)
        return;
    sqlite3_value_free(state->value);
    // The argument is duplicated because a step's argument values are valid only during that call.
    // The copy is freed on the next replacement or in final.
    state->value = sqlite3_value_dup(argv[0]);
    state->seen = true;
}

void firstLastFinal(sqlite3_context* context)
{
    auto* state = static_cast<FirstLastState*>(sqlite3_aggregate_context(context, 0));
    // No state means no row ever reached the step, as in an empty group, and the result is Null.
    if (!state || !state->value)
        return sqlite3_result_null(context);
    // sqlite3_result_value copies the value into the result, so the state's copy can be freed at
    // once.
    sqlite3_result_value(context, state->value);
    sqlite3_value_free(state->value);
    state->value = nullptr;
}

struct SpreadState {
    qint64 count;
    double mean;
    double squares; // the sum of squared differences from the mean (Welford)
    bool failed;
};

// The name is a template argument so that StDev and Var each get a step that names itself in
// errors. A template argument needs static storage, hence kStDevName and kVarName.
template <const char* name>
void spreadStep(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* state = static_cast<SpreadState*>(sqlite3_aggregate_context(context, sizeof(SpreadState)));
    if (!state)
        return sqlite3_result_error_nomem(context);
    // Once a value fails to read as a number, failed makes the step ignore the group's later rows
    // and makes final give Null.
    if (state->failed || isNull(argv[0]))
        return;
    const std::optional<double> number = convertibleNumber(context, argv[0], name);
    if (!number) {
        state->failed = true;
        return;
    }
    ++state->count;
    // Welford's update keeps a running mean and a sum of squared differences without large sums.
    // For 2 then 4 the mean goes 2 then 3 and squares goes 0 then 2 * (4 - 3) = 2, so Var is 2 /
    // (2 - 1) = 2.
    const double delta = *number - state->mean;
    state->mean += delta / double(state->count);
    state->squares += delta * (*number - state->mean);
}

template <bool deviation>
void spreadFinal(sqlite3_context* context)
{
    auto* state = static_cast<SpreadState*>(sqlite3_aggregate_context(context, 0));
    if (!state || state->failed || state->count < 2)
        return sqlite3_result_null(context);
    // The n - 1 divisor gives the sample variance. Fewer than two values were answered with Null
    // above.
    const double variance = state->squares / double(state->count - 1);
    sqlite3_result_double(context, deviation ? std::sqrt(variance) : variance);
}

constexpr char kStDevName[] = "StDev";
constexpr char kVarName[] = "Var";

struct Aggregate {
    const char* name;
    void (*step)(sqlite3_context*, int, sqlite3_value**);
    void (*final)(sqlite3_context*);
};

const Aggregate kAggregates[] = {
    {"first", firstLastStep<false>, firstLastFinal},
    {"last", firstLastStep<true>, firstLastFinal},
    {"stdev", spreadStep<kStDevName>, spreadFinal<true>},
    {"var", spreadStep<kVarName>, spreadFinal<false>},
};

struct Function {
    const char* name;
    int arguments;
    bool deterministic;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
};

// There is one entry per name and argument count. A call reaches the entry whose count matches, so
// mid(x, 2) and mid(x, 2, 3) both reach sqlMid, with argc 2 or 3.
const Function kFunctions[] = {
    {"left", 2, true, sqlLeft},
    {"right", 2, true, sqlRight},
    {"mid", 2, true, sqlMid},
    {"mid", 3, true, sqlMid},
    {"len", 1, true, sqlLen},
    {"ucase", 1, true, sqlUCase},
    {"lcase", 1, true, sqlLCase},
    {"searchkey", 1, true, sqlSearchKey},
    {"trim", 1, true, sqlTrim},
    {"ltrim", 1, true, sqlLTrim},
    {"rtrim", 1, true, sqlRTrim},
    {"instr", 2, true, sqlInStr},
    {"instr", 3, true, sqlInStr},
    {"instr", 4, true, sqlInStr},
    {"isnull", 1, true, sqlIsNull},
    {"int", 1, true, sqlInt},
    {"fix", 1, true, sqlFix},
    {"sgn", 1, true, sqlSgn},
    {"str", 1, true, sqlStr},
    {"asc", 1, true, sqlAsc},
    {"chr", 1, true, sqlChr},
    {"space", 1, true, sqlSpace},
    {"string", 2, true, sqlString},
    {"strcomp", 2, true, sqlStrComp},
    {"strcomp", 3, true, sqlStrComp},
    {"replace", 3, true, sqlReplace},
    {"replace", 4, true, sqlReplace},
    {"replace", 5, true, sqlReplace},
    {"replace", 6, true, sqlReplace},
    {"format", 1, true, sqlFormat},
    {"format", 2, true, sqlFormat},
    {"cdate", 1, true, sqlCDate},
    {"dateadd", 3, true, sqlDateAdd},
    {"datediff", 3, true, sqlDateDiff},
    {"datepart", 2, true, sqlDatePart},
    {"dateserial", 3, true, sqlDateSerial},
    {"weekday", 1, true, sqlWeekday},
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
    {"time", 0, false, sqlTime},
    {"hour", 1, true, sqlHour},
    {"minute", 1, true, sqlMinute},
    {"second", 1, true, sqlSecond},
    {"round", 1, true, sqlRound},
    {"round", 2, true, sqlRound},
    // Only the two-argument like(): LIKE ... ESCAPE keeps SQLite's own "%" and "_" meaning, which the
    // engine's own look-ups in sqlite_master use. The old dialect had no ESCAPE.
    {"like", 2, true, sqlLike},
    {"avl_div", 2, true, sqlDivide},
    {"avl_idiv", 2, true, sqlIntegerDivide},
    {"avl_mod", 2, true, sqlModulo},
    {"avl_pow", 2, true, sqlPower},
    {"avl_add", 2, true, sqlAdd},
    {"avl_sub", 2, true, sqlSubtract},
    {"avl_cat", 2, true, sqlConcatenate},
    {"avl_xor", 2, true, sqlXor},
    {"avl_eqv", 2, true, sqlEqv},
    {"avl_imp", 2, true, sqlImp},
    {"avl_between", 3, true, sqlBetween},
};

} // namespace

void registerSqlFunctions(sqlite3* db)
{
    for (const Function& function : kFunctions) {
        // Only now, date and time are registered as not deterministic, so SQLite calls them each
        // time instead of treating their result as fixed for given arguments.
        const int flags = SQLITE_UTF8 | (function.deterministic ? SQLITE_DETERMINISTIC : 0);
        // Names SQLite already defines, such as round, replace, trim or date, are overridden on
        // this connection for the argument counts listed.
        const int rc = sqlite3_create_function_v2(db, function.name, function.arguments, flags, nullptr, function.call,
                                                  nullptr, nullptr, nullptr);
        // The first failure throws. Functions registered before it stay registered on the
        // connection.
        if (rc != SQLITE_OK) {
            throw EngineError(QStringLiteral("The database engine could not set up the SQL function %1: %2.")
                                  .arg(QLatin1String(function.name), QString::fromUtf8(sqlite3_errstr(rc))));
        }
    }
    for (const Aggregate& aggregate : kAggregates) {
        const int rc = sqlite3_create_function_v2(db, aggregate.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                  nullptr, aggregate.step, aggregate.final, nullptr);
        if (rc != SQLITE_OK) {
            throw EngineError(QStringLiteral("The database engine could not set up the SQL function %1: %2.")
                                  .arg(QLatin1String(aggregate.name), QString::fromUtf8(sqlite3_errstr(rc))));
        }
    }
}

} // namespace engine
