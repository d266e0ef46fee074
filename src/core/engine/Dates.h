#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

// The program's date rules, in one place: what a user may type as a date, how a date is stored in a
// data file, and what the SQL dialect's date literals and date functions accept.
//
// Site records keep their date as the text "mm/dd/yy". A two-digit year is read with a fixed window:
// 00-29 are 2000-2029 and 30-99 are 1930-1999 (the window of the old database engine, so files
// written by it read the same). A date outside the window is kept with its four year digits,
// "mm/dd/yyyy", which every reader of a stored date reads as well. Numeric dates are always month
// first.
namespace engine::dates {

// Two-digit years below this are in the 2000s, the others in the 1900s.
constexpr int kTwoDigitYearPivot = 30;
// The years that two digits give back: 1930 to 2029.
constexpr int kFirstTwoDigitYear = 1900 + kTwoDigitYearPivot;
constexpr int kLastTwoDigitYear = 2000 + kTwoDigitYearPivot - 1;

// The years a site record's date may have: what the site window, the import and the eBird export
// accept. A year outside is almost always a slip of the keyboard (0226 for 2026).
constexpr int kFirstRecordYear = 1800;
constexpr int kLastRecordYear = 2100;
bool isRecordYear(const QDate& date);

// The program's clock: today's date and the time for new records, the SQL functions Date(), Now()
// and Time(), and the date a report is printed on. It is the system clock unless a clock was given
// (tests set one after 2030); setClock({}) gives the system clock back.
QDateTime now();
QDate today();
void setClock(std::function<QDateTime()> clock);

// A date as a user types it, or None when the text is not a real date. Accepted, with or without
// blanks around: 2/3/97, 02/03/1997, 2-3-97 (month, day, year; the same separator "/" or "-" twice),
// 1997-02-03 and 1997/02/03 (a four-digit year first), and dates with an English month name or its
// three-letter abbreviation: "Feb 3 1997", "Feb. 3, 1997", "February 3, 1997", "3 Feb 1997",
// "3-Feb-97". A year has 1, 2 or 4 digits; 1 or 2 digits go through the window above. Days that do
// not exist (2/30/97) are refused.
std::optional<QDate> parseUserDate(const QString& text);

// A date with an optional time of day.
struct DateTime {
    QDate date;
    std::optional<QTime> time;
};

// A time of day as users and files write it: "14:05", "14:05:30", "1405" or "905" (hours and
// minutes without the colon), and with AM/PM in any case, with or without dots ("2:05 PM",
// "2:05 p.m.", "2:05p"); blanks around are ignored. None for anything else ("25:00", "13:05 PM").
std::optional<QTime> parseTimeOfDay(const QString& text);

// A date as parseUserDate reads it, optionally followed by a time "h:mm", "h:mm:ss" (24-hour) or with
// AM/PM ("3:05 PM"); ISO texts "1997-02-03 14:05:00" and "1997-02-03T14:05:00" too. This is what the
// SQL date functions and date literals accept.
std::optional<DateTime> parseDateTime(const QString& text);

// The form in which a site record keeps its date: "mm/dd/yy" for the years 1930 to 2029, which read
// back as the same date through the window; "mm/dd/yyyy" for any other year. An invalid date gives
// an empty text.
QString storedDate(const QDate& date);

// "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss": the forms the SQL dialect's date literals and date
// functions give, which sort in date order. An invalid date gives an empty text.
QString isoDate(const QDate& date);
QString isoDateTime(const QDate& date, const QTime& time);

// The sortable key of a stored date as one SQL expression over `column` (a field as the statement
// names it, "f0" or "SITLOG.F0"): for a text "mm/dd/yy" that is a real date, the date "yyyy-mm-dd"
// with the two-digit year read through the window above (so "02/29/24" gives "2024-02-29" and
// "12/31/99" gives "1999-12-31"); for a text "mm/dd/yyyy" that is a real date, the date with its
// four year digits ("01/05/2031" gives "2031-01-05", "02/29/1900" is none); Null for anything else
// (Null, an empty text, "13/45/99", "02/30/23", "2/3/97", "02-03-97"), which sorts before every
// date.
//
// The key is the form in which the SQL dialect's date literals and date functions give dates, so a
// stored date compares with #12/01/23# or Date() as a date. It uses only SQLite's built-in functions
// (substr, GLOB, CASE, ||), so that the date index built on it (If0) can be read and written by any
// SQLite tool, the sqlite3 shell among them. The data file's date index, the dialect's CDate and
// DateValue of a field, and the index panel's order all use this one expression: SQLite uses the
// index only for the very same expression.
QString sortKeySql(const QString& column);

} // namespace engine::dates
