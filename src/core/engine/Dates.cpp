#include "Dates.h"

#include <QList>
#include <QRegularExpression>

#include <array>

namespace engine::dates {

namespace {

// One piece of a typed date: a run of digits, a run of letters, or a separator character.
struct Piece {
    enum Kind { Digits, Letters, Separator } kind;
    QString text;
};

// Splits a date text into pieces; None when it holds anything but ASCII digits, letters and the
// separators a date may use.
std::optional<QList<Piece>> splitDate(const QString& text)
{
    QList<Piece> pieces;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 0x80) {
            const qsizetype start = i;
            while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 0x80)
                ++i;
            pieces.append({Piece::Digits, text.mid(start, i - start)});
        } else if (c.isLetter() && c.unicode() < 0x80) {
            const qsizetype start = i;
            while (i < text.size() && text.at(i).isLetter() && text.at(i).unicode() < 0x80)
                ++i;
            pieces.append({Piece::Letters, text.mid(start, i - start)});
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || c == u' ' || c == u'\t') {
            pieces.append({Piece::Separator, QString(c)});
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return pieces;
}

// 1 to 12 for an English month name, its three-letter abbreviation or "Sept"; 0 otherwise.
int monthNumber(const QString& name)
{
    static const std::array<const char*, 12> names = {"january",   "february", "march",    "april",
                                                      "may",       "june",     "july",     "august",
                                                      "september", "october",  "november", "december"};
    const QString lower = name.toLower();
    for (int m = 0; m < 12; ++m) {
        const QString full = QString::fromLatin1(names[m]);
        if (lower == full || (lower.size() == 3 && full.startsWith(lower)))
            return m + 1;
    }
    return lower == u"sept" ? 9 : 0;
}

// The year a user meant by 1, 2 or 4 digits; 0 (no such year) for any other length.
int fullYear(const QString& digits)
{
    const int value = digits.toInt();
    if (digits.size() <= 2)
        return value < kTwoDigitYearPivot ? 2000 + value : 1900 + value;
    if (digits.size() == 4)
        return value;
    return 0;
}

std::optional<QDate> makeDate(int year, int month, int day)
{
    if (year <= 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

// Day and month numbers have one or two digits.
bool isSmallNumber(const Piece& piece)
{
    return piece.kind == Piece::Digits && piece.text.size() <= 2;
}

// Three numbers with the same separator between them: m/d/y, m-d-y, yyyy-mm-dd or yyyy/mm/dd.
std::optional<QDate> numericDate(const QList<Piece>& pieces)
{
    if (pieces.size() != 5 || pieces[1].kind != Piece::Separator || pieces[3].kind != Piece::Separator)
        return std::nullopt;
    const QString separator = pieces[1].text;
    if (pieces[3].text != separator || (separator != u"/" && separator != u"-"))
        return std::nullopt;
    const Piece& a = pieces[0];
    const Piece& b = pieces[2];
    const Piece& c = pieces[4];
    if (a.kind != Piece::Digits || !isSmallNumber(b) || c.kind != Piece::Digits)
        return std::nullopt;
    if (a.text.size() == 4 && isSmallNumber(c))
        return makeDate(a.text.toInt(), b.text.toInt(), c.text.toInt());
    if (!isSmallNumber(a))
        return std::nullopt;
    return makeDate(fullYear(c.text), a.text.toInt(), b.text.toInt());
}

// A month name with a day and a year: "Feb 3 1997", "February 3, 1997", "3 Feb 1997", "3-Feb-97".
std::optional<QDate> namedMonthDate(const QList<Piece>& pieces)
{
    QList<Piece> words;
    for (const Piece& piece : pieces) {
        if (piece.kind != Piece::Separator)
            words.append(piece);
    }
    if (words.size() != 3 || words[2].kind != Piece::Digits)
        return std::nullopt;
    const Piece* month = nullptr;
    const Piece* day = nullptr;
    if (words[0].kind == Piece::Letters && words[1].kind == Piece::Digits) {
        month = &words[0];
        day = &words[1];
    } else if (words[0].kind == Piece::Digits && words[1].kind == Piece::Letters) {
        day = &words[0];
        month = &words[1];
    } else {
        return std::nullopt;
    }
    // Blanks, commas, periods and dashes may stand between the parts in any mix ("Feb. 3, 1997").
    const int monthValue = monthNumber(month->text);
    if (monthValue == 0 || !isSmallNumber(*day))
        return std::nullopt;
    return makeDate(fullYear(words[2].text), monthValue, day->text.toInt());
}

std::function<QDateTime()>& clockFunction()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

bool isRecordYear(const QDate& date)
{
    return date.isValid() && date.year() >= kFirstRecordYear && date.year() <= kLastRecordYear;
}

QDateTime now()
{
    const std::function<QDateTime()>& clock = clockFunction();
    return clock ? clock() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setClock(std::function<QDateTime()> clock)
{
    clockFunction() = std::move(clock);
}

std::optional<QDate> parseUserDate(const QString& text)
{
    const std::optional<QList<Piece>> pieces = splitDate(text.trimmed());
    if (!pieces || pieces->isEmpty())
        return std::nullopt;
    bool hasLetters = false;
    for (const Piece& piece : *pieces)
        hasLetters = hasLetters || piece.kind == Piece::Letters;
    return hasLetters ? namedMonthDate(*pieces) : numericDate(*pieces);
}

std::optional<QTime> parseTimeOfDay(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(\d{1,2})(?::(\d{2})(?::(\d{2}))?|(\d{2}))\s*(?:([AaPp])\.?(?:[Mm]\.?)?)?\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    int hour = match.captured(1).toInt();
    const int minute = (match.captured(2).isEmpty() ? match.captured(4) : match.captured(2)).toInt();
    const int second = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const QString meridiem = match.captured(5).toLower();
    if (!meridiem.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (meridiem == u"p" ? 12 : 0);
    }
    if (!QTime::isValid(hour, minute, second))
        return std::nullopt;
    return QTime(hour, minute, second);
}

std::optional<DateTime> parseDateTime(const QString& text)
{
    // The time, when there is one, stands last: "<date> 14:05", "<date> 2:05:30 pm", "<date>T14:05:00".
    static const QRegularExpression timeAtEnd(
        QStringLiteral(R"(^(.*\d)(?:\s+|T)(\d{1,2}:\d{2}(?::\d{2})?\s*(?:[AaPp][Mm])?)$)"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = timeAtEnd.match(trimmed);
    if (!match.hasMatch()) {
        const std::optional<QDate> date = parseUserDate(trimmed);
        if (!date)
            return std::nullopt;
        return DateTime{*date, std::nullopt};
    }
    const std::optional<QDate> date = parseUserDate(match.captured(1));
    const std::optional<QTime> time = parseTimeOfDay(match.captured(2));
    if (!date || !time)
        return std::nullopt;
    return DateTime{*date, *time};
}

QString storedDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    const bool twoDigits = date.year() >= kFirstTwoDigitYear && date.year() <= kLastTwoDigitYear;
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(twoDigits ? date.year() % 100 : date.year(), twoDigits ? 2 : 4, 10, QLatin1Char('0'));
}

QString isoDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString isoDateTime(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    return isoDate(date) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

QString sortKeySql(const QString& column)
{
    // The pieces of "mm/dd/yy" and "mm/dd/yyyy": month and day stand in the same places; the year
    // is the two or four digits from the seventh character on. The texts are told apart by GLOB,
    // which matches the whole text, so each form is read only from a text of its own length.
    const QString c = column;
    const QString month = QStringLiteral("substr(%1, 1, 2)").arg(c);
    const QString day = QStringLiteral("substr(%1, 4, 2)").arg(c);
    const QString year = QStringLiteral("substr(%1, 7)").arg(c);
    const QString shortForm = QStringLiteral("%1 GLOB '[01][0-9]/[0-3][0-9]/[0-9][0-9]'").arg(c);
    const QString longForm = QStringLiteral("%1 GLOB '[01][0-9]/[0-3][0-9]/[0-9][0-9][0-9][0-9]'").arg(c);
    // The year as four digits: two digits through the window, four as they stand.
    const QString fullYear = QStringLiteral("CASE WHEN %1 THEN CASE WHEN %2 < '%3' THEN '20' ELSE '19' END || %2 "
                                            "ELSE %2 END")
                                 .arg(shortForm, year)
                                 .arg(kTwoDigitYearPivot, 2, 10, QLatin1Char('0'));
    // February has 29 days in a leap year: one whose number divides by 4, and by 400 when it
    // divides by 100 (so 2000 is one, 1900 and 2100 are not). Read from two digits the rule holds
    // as well: 00 is 2000, and no other year of the window divides by 100.
    const QString yearNumber = QStringLiteral("CAST(%1 AS INTEGER)").arg(year);
    const QString leap = QStringLiteral("(%1 % 4 = 0 AND (%1 % 100 <> 0 OR %1 % 400 = 0))").arg(yearNumber);
    const QString lastDay = QStringLiteral("CASE WHEN %1 = '02' THEN CASE WHEN %2 THEN '29' ELSE '28' END "
                                           "WHEN %1 IN ('04', '06', '09', '11') THEN '30' ELSE '31' END")
                                .arg(month, leap);
    return QStringLiteral("(CASE WHEN (%1 OR %2) AND %3 BETWEEN '01' AND '12' "
                          "AND %4 BETWEEN '01' AND %5 THEN %6 || '-' || %3 || '-' || %4 END)")
        .arg(shortForm, longForm, month, day, lastDay, fullYear);
}

} // namespace engine::dates
