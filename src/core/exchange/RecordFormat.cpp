/*
 * Converts between the text of eBird Record Format columns and the values of the data file.
 * recordColumns is the column table both export and import use. toFile and fromFile pick a
 * converter by a column's Kind: counts, times, dates, yes/no flags, state codes, protocols, and
 * miles or acres. Unit conversions go through converted, which parses with the C locale and
 * formats through decimals. The only state is static tables built on first use.
 */
#include "RecordFormat.h"

#include "core/engine/Dates.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace exchange::ebird {

namespace {

constexpr double kKmPerMile = 1.609344;
constexpr double kHectaresPerAcre = 0.40468564224;

std::optional<double> number(const QString& text)
{
    bool ok = false;
    // The C locale reads "1.5" the same under any user locale, so "1,5" is no number here.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// `text` times `factor`, at most three decimals; empty for a text that is no number of 0 or more.
QString converted(const QString& text, double factor)
{
    const std::optional<double> value = number(text);
    // Negative or unreadable input gives an empty text, e.g. converted("-2", f) and
    // converted("abc", f).
    if (!value || *value < 0)
        return QString();
    return decimals(*value * factor);
}

} // namespace

const QList<RecordColumn>& recordColumns()
{
    // The import reads Record Format rows by their position in this list, so reordering it moves
    // values under other columns on both export and import.
    static const QList<RecordColumn> columns{
        {QStringLiteral("Common Name"), Level::Row, Kind::Common},
        {QStringLiteral("Genus"), Level::Row, Kind::Genus},
        {QStringLiteral("Species"), Level::Row, Kind::Species},
        {QStringLiteral("Number"), Level::Row, Kind::Count},
        {QStringLiteral("Species Comments"), Level::Row, Kind::Text, Role::Comments},
        {QStringLiteral("Location Name"), Level::Checklist, Kind::Text, Role::Location},
        {QStringLiteral("Latitude"), Level::Checklist, Kind::Text, Role::Latitude},
        {QStringLiteral("Longitude"), Level::Checklist, Kind::Text, Role::Longitude},
        {QStringLiteral("Date"), Level::Checklist, Kind::Date},
        {QStringLiteral("Start Time"), Level::Checklist, Kind::Time, Role::Time},
        {QStringLiteral("State/Province"), Level::Checklist, Kind::Text, Role::State},
        {QStringLiteral("Country Code"), Level::Checklist, Kind::Text, Role::Country},
        {QStringLiteral("Protocol"), Level::Checklist, Kind::Text, Role::Protocol},
        {QStringLiteral("Number of Observers"), Level::Checklist, Kind::Text, Role::Observers},
        {QStringLiteral("Duration"), Level::Checklist, Kind::Text, Role::Duration},
        {QStringLiteral("All observations reported?"), Level::Checklist, Kind::Complete, Role::Complete},
        {QStringLiteral("Effort Distance Miles"), Level::Checklist, Kind::Miles, Role::Distance},
        {QStringLiteral("Effort area acres"), Level::Checklist, Kind::Acres, Role::Area},
        {QStringLiteral("Submission Comments"), Level::Checklist, Kind::Text, Role::Comments},
    };
    return columns;
}

QString clean(const QString& value)
{
    QString text = value;
    // After the swaps the text is trimmed, so a value that is only a line break or tab becomes
    // empty.
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    for (QChar& c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return text.trimmed();
}

QPair<QString, QString> genusAndSpecies(const QString& latin)
{
    // Each bracket pair is removed up to its first closing bracket: "Columba livia (Feral Pigeon)"
    // becomes "Columba livia ", then the words Columba and livia. A third word, as in "Motacilla
    // alba alba", is ignored.
    static const QRegularExpression brackets(QStringLiteral("\\([^)]*\\)|\\[[^\\]]*\\]"));
    QString name = latin;
    name.remove(brackets);
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return {};
    return {words.at(0), words.at(1)};
}

QString count(const QString& number)
{
    const std::optional<double> value = ebird::countFromFile(number);
    // Zero, "X" and an unreadable count all give "X". Other counts are rounded: "2.6" gives "3".
    if (!value || *value <= 0)
        return QStringLiteral("X");
    return QString::number(qint64(std::llround(*value)));
}

std::optional<double> countFromFile(const QString& text)
{
    const QString trimmed = text.trimmed();
    // "x" in either case reads as 0, which count writes back as "X".
    if (trimmed.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
        return 0.0;
    // Digits, with decimals: no sign, no exponent, no "inf" or "nan". Scanned by hand: a download
    // has a count on every row, and a regular expression's match costs more than the rest of it.
    qsizetype digits = 0, points = 0;
    // Only digits and a single point pass; "1.2.3", "-3" and "1e5" stop here. A text with no
    // digit, such as ".", is refused after the loop.
    for (const QChar c : trimmed) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    const std::optional<double> value = number(trimmed);
    // The scan limits the characters but not the size, so "2000000000" passes it and is refused
    // here.
    if (!value || *value > kMaxCount)
        return std::nullopt;
    return value;
}

QString time24(const QString& text)
{
    const std::optional<QTime> time = engine::dates::parseTimeOfDay(text);
    return time ? time->toString(QStringLiteral("HH:mm")) : QString();
}

QString recordDate(const QDate& date)
{
    // E.g. 4 July 2023 gives "07/04/2023".
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QString decimals(double value)
{
    QString text = QString::number(value, 'f', 3);
    // Zeros are chopped only while a point remains, so "100" keeps its zeros. "2.000" ends as "2",
    // and 0.0004 rounds to "0.000" and ends as "0".
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

QString kmToMiles(const QString& km)
{
    // E.g. "5" km is 5 / 1.609344 = 3.10686 miles, written "3.107".
    return converted(km, 1.0 / kKmPerMile);
}

QString hectaresToAcres(const QString& hectares)
{
    return converted(hectares, 1.0 / kHectaresPerAcre);
}

QString milesToKm(const QString& miles)
{
    return converted(miles, kKmPerMile);
}

QString acresToHectares(const QString& acres)
{
    return converted(acres, kHectaresPerAcre);
}

QString stateCode(const QString& state, QString* country)
{
    // Two letters, a dash, then word characters only. "US-NC" gives "NC" and the country "US", but
    // "US-NC-1" does not match and comes back whole.
    static const QRegularExpression prefixed(QStringLiteral("^([A-Za-z]{2})-(\\w+)$"));
    const QString text = state.trimmed();
    const auto match = prefixed.match(text);
    if (!match.hasMatch())
        return text;
    if (country)
        *country = match.captured(1).toUpper();
    return match.captured(2);
}

QString yesNo(const QString& flag)
{
    const QString text = flag.trimmed().toLower();
    // Compared trimmed and lower-cased; anything not listed, an empty flag included, gives "N".
    static const QStringList yes = {"y", "yes", "1", "-1", "true", "complete", "x"};
    return yes.contains(text) ? QStringLiteral("Y") : QStringLiteral("N");
}

QString protocolName(const QString& protocol)
{
    const QString text = protocol.trimmed();
    const QString lower = text.toLower();
    static const QList<QPair<QString, QString>> names{
        {QStringLiteral("travel"), QStringLiteral("Traveling")},
        {QStringLiteral("stationary"), QStringLiteral("Stationary")},
        {QStringLiteral("casual"), QStringLiteral("Incidental")},
        {QStringLiteral("incidental"), QStringLiteral("Incidental")},
        {QStringLiteral("historical"), QStringLiteral("Historical")},
    };
    // A substring test in list order, the first hit winning: "eBird - Traveling Count" contains
    // "travel".
    for (const auto& [word, name] : names) {
        if (lower.contains(word))
            return name;
    }
    return text;
}

QString completeFromFile(const QString& text)
{
    // Exact, untrimmed tests: " 1" and "yes" come back unchanged, while "y" gives "Y".
    if (text == QLatin1String("1") || text.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Y");
    if (text == QLatin1String("0") || text.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("N");
    return text;
}

QString toFile(Kind kind, const QString& value)
{
    switch (kind) {
    case Kind::Time:
        return time24(value);
    case Kind::Count:
        return count(value);
    case Kind::Complete:
        return yesNo(value);
    case Kind::Miles:
        return kmToMiles(value);
    case Kind::Acres:
        return hectaresToAcres(value);
    case Kind::State:
        // The country before the dash is dropped here, since no pointer is passed.
        return clean(stateCode(value));
    default:
        return clean(value);
    }
}

QString fromFile(Kind kind, const QString& text)
{
    QString value;
    switch (kind) {
    case Kind::Time:
        value = time24(text);
        break;
    case Kind::Complete:
        // Returned at once: completeFromFile already keeps a text it does not know.
        return completeFromFile(text);
    case Kind::Miles:
        value = milesToKm(text);
        break;
    case Kind::Acres:
        value = acresToHectares(text);
        break;
    default:
        break;
    }
    // What does not convert is kept as the file gives it.
    return value.isEmpty() ? text : value;
}

} // namespace exchange::ebird
