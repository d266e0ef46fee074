/*
 * Tests the date helpers of engine::dates. parseUserDate reads typed dates in month-first and
 * named-month forms with a two-digit year window. storedDate writes the form kept in records, and
 * that form must read back through parseUserDate as the same date. parseDateTime and
 * parseTimeOfDay read times with and without dates, isoDate and isoDateTime write ISO text,
 * isRecordYear bounds the years a record may have, and setClock replaces the clock behind now and
 * today.
 */
#include "core/engine/Dates.h"

#include <gtest/gtest.h>

using namespace engine::dates;

TEST(Dates, ParsesWhatUsersType)
{
    // Two-digit years from 00 to 29 read as 2000 to 2029 and 30 to 99 as 1930 to 1999. A one-digit
    // 5 reads as 2005, and four-digit years such as 1776 are taken as written.
    struct Case {
        const char* text;
        QDate expected;
    } const cases[] = {
        {"2/3/97", QDate(1997, 2, 3)},
        {"02/03/1997", QDate(1997, 2, 3)},
        {"2-3-97", QDate(1997, 2, 3)},
        {"1997-02-03", QDate(1997, 2, 3)},
        {"1997/2/3", QDate(1997, 2, 3)},
        {"Feb 3 1997", QDate(1997, 2, 3)},
        {"3 Feb 1997", QDate(1997, 2, 3)},
        {"February 3, 1997", QDate(1997, 2, 3)},
        {"feb. 3, 97", QDate(1997, 2, 3)},
        {"3-FEB-97", QDate(1997, 2, 3)},
        {"Sept 9 1999", QDate(1999, 9, 9)},
        {"  12/25/2003 ", QDate(2003, 12, 25)},
        {"2/29/96", QDate(1996, 2, 29)},
        {"2/29/00", QDate(2000, 2, 29)},
        // The two-digit year window.
        {"1/1/00", QDate(2000, 1, 1)},
        {"1/1/5", QDate(2005, 1, 1)},
        {"12/31/29", QDate(2029, 12, 31)},
        {"1/1/30", QDate(1930, 1, 1)},
        {"12/31/99", QDate(1999, 12, 31)},
        {"1/1/1930", QDate(1930, 1, 1)},
        {"7/4/1776", QDate(1776, 7, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QDate> date = parseUserDate(QString::fromUtf8(c.text));
        // ASSERT ends the whole test at the first text that does not parse, so *date is never read
        // from an empty optional.
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(*date, c.expected);
    }
}

TEST(Dates, RefusesWhatIsNoDate)
{
    // Refused: impossible days and months, a day-first date, a missing or three-digit year, mixed
    // or dotted separators, trailing letters, blanks around slashes and a fourth part.
    const char* const texts[] = {
        "",           "abc",        "2/30/97",       "2/29/97", "13/1/97", "0/1/97",     "1/0/97",
        "31/12/1997", // month first: there is no month 31
        "2/3",        "2/3/997",    "2/3-97",        "2.3.97",  "2/3/97x", "1997-13-01", "Foo 3 1997", "Feb 30 1997",
        "Feb 3",      "2 / 3 / 97", "1997-02-03-04",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseUserDate(QString::fromUtf8(text)).has_value());
    }
}

TEST(Dates, StoredFormReadsBackInTheWindow)
{
    EXPECT_EQ(storedDate(QDate(1997, 2, 3)), QStringLiteral("02/03/97"));
    // Years inside the window are stored with two digits; an invalid QDate gives an empty text.
    EXPECT_EQ(storedDate(QDate(2005, 12, 31)), QStringLiteral("12/31/05"));
    EXPECT_EQ(storedDate(QDate()), QString());
    // Steps of 97 days run through the window's hundred years, and each stored form must parse
    // back to its own date.
    for (QDate date(1930, 1, 1); date <= QDate(2029, 12, 31); date = date.addDays(97)) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(parseUserDate(storedDate(date)), date);
    }
}

TEST(Dates, DateTimesAndIsoForms)
{
    struct Case {
        const char* text;
        QDate date;
        std::optional<QTime> time;
    } const cases[] = {
        {"1997-02-03 14:05:00", QDate(1997, 2, 3), QTime(14, 5)},
        {"1997-02-03T14:05:07", QDate(1997, 2, 3), QTime(14, 5, 7)},
        {"2/3/97 2:05 PM", QDate(1997, 2, 3), QTime(14, 5)},
        {"2/3/97 12:00 am", QDate(1997, 2, 3), QTime(0, 0)},
        {"Feb 3, 1997 9:30", QDate(1997, 2, 3), QTime(9, 30)},
        {"02/03/97", QDate(1997, 2, 3), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<DateTime> value = parseDateTime(QString::fromUtf8(c.text));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->date, c.date);
        // A date without a time gives an empty optional time, not midnight.
        EXPECT_EQ(value->time, c.time);
    }
    for (const char* bad :
         {"2/3/97 25:00", "2/3/97 13:00 PM", "2/3/97 0:30 AM", "2/3/97 10:61", "14:05", "2/30/97 1:00"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseDateTime(QString::fromUtf8(bad)).has_value());
    }
    // Years below 1000 are padded to four digits.
    EXPECT_EQ(isoDate(QDate(997, 2, 3)), QStringLiteral("0997-02-03"));
    EXPECT_EQ(isoDateTime(QDate(1997, 2, 3), QTime(4, 5, 6)), QStringLiteral("1997-02-03 04:05:06"));
}

// Times of day as users and files write them: the eBird files' "06:08 PM" and "1808" read the same
// on the way in and out, since both ask this one function.
TEST(Dates, TimesOfDay)
{
    // A run of three or four digits without a colon reads as hours and minutes ("905" is 9:05),
    // while five digits or two are refused. "12:15 AM" is 0:15.
    const struct {
        const char* text;
        std::optional<QTime> time;
    } cases[] = {
        {"14:05", QTime(14, 5)},    {" 9:05 ", QTime(9, 5)},     {"14:05:30", QTime(14, 5, 30)},
        {"1808", QTime(18, 8)},     {"905", QTime(9, 5)},        {"0705", QTime(7, 5)},
        {"06:08 PM", QTime(18, 8)}, {"6:08 p.m.", QTime(18, 8)}, {"6:08pm", QTime(18, 8)},
        {"12:15 AM", QTime(0, 15)}, {"12:15 PM", QTime(12, 15)}, {"6:08 a", QTime(6, 8)},
        {"25:00", std::nullopt},    {"13:05 PM", std::nullopt},  {"0:30 AM", std::nullopt},
        {"10:61", std::nullopt},    {"12345", std::nullopt},     {"18", std::nullopt},
        {"morning", std::nullopt},  {"", std::nullopt},          {"6:08 PMX", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseTimeOfDay(QString::fromUtf8(c.text)), c.time) << c.text;
}

// The years at both ends of the two-digit window and of the years a record may have: typed with
// four year digits, kept in the form that gives the same date back, and read back as that date.
TEST(Dates, YearsOutsideTheWindowAreKeptWithFourDigits)
{
    const struct {
        int year;
        const char* stored;
        bool recordYear;
    } cases[] = {
        {1799, "05/18/1799", false}, {1800, "05/18/1800", true}, {1929, "05/18/1929", true},
        {1930, "05/18/30", true},    {1999, "05/18/99", true},   {2000, "05/18/00", true},
        {2029, "05/18/29", true},    {2030, "05/18/2030", true}, {2100, "05/18/2100", true},
        {2101, "05/18/2101", false},
    };
    // The year is typed with four digits. storedDate keeps two only for 1930 to 2029, where the
    // window gives the same year back; 1929 and 2030 keep four.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        const std::optional<QDate> typed = parseUserDate(QStringLiteral("5/18/%1").arg(c.year));
        ASSERT_TRUE(typed.has_value());
        EXPECT_EQ(*typed, QDate(c.year, 5, 18));
        EXPECT_EQ(storedDate(*typed), QString::fromLatin1(c.stored));
        EXPECT_EQ(parseUserDate(storedDate(*typed)), typed);
        EXPECT_EQ(isRecordYear(*typed), c.recordYear);
    }
    // February 29 of the century years that are no leap years is no date; 2000 is one.
    EXPECT_FALSE(parseUserDate(QStringLiteral("02/29/1900")).has_value());
    EXPECT_FALSE(parseUserDate(QStringLiteral("02/29/2100")).has_value());
    EXPECT_EQ(storedDate(QDate(2000, 2, 29)), QStringLiteral("02/29/00"));
    EXPECT_FALSE(isRecordYear(QDate()));
}

TEST(Dates, TheClockCanBeGiven)
{
    const QDateTime later(QDate(2031, 1, 5), QTime(9, 30));
    // Every call of now and today uses the given function until it is replaced.
    setClock([later] { return later; });
    EXPECT_EQ(now(), later);
    EXPECT_EQ(today(), QDate(2031, 1, 5));
    EXPECT_EQ(storedDate(today()), QStringLiteral("01/05/2031"));
    // An empty function hands the clock back to the system.
    setClock({});
    const QDate before = QDate::currentDate();
    const QDate system = today();
    // Either date is accepted, since midnight may pass between the two reads.
    EXPECT_TRUE(system == before || system == QDate::currentDate());
}
