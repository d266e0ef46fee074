/*
 * Recognises date values by their exact text shape, "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss",
 * checking the digits, separators and calendar validity. It then renders them in the stored date
 * form; cellText relies on dateValueOf and passes every other value through toText.
 */
#include "CellText.h"

#include "Dates.h"

namespace engine {

std::optional<QDateTime> dateValueOf(const Value& value)
{
    if (!value.isText())
        return std::nullopt;
    const QString text = value.toText();
    if (text.size() != 10 && text.size() != 19)
        return std::nullopt;
    // Each non-separator position must be a digit; which separators they are is checked
    // afterwards.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (!separator && (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    if (text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    // QDate rejects impossible days, so "2023-02-30" stays a plain text.
    const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (text.at(10) != u' ' || text.at(13) != u':' || text.at(16) != u':')
        return std::nullopt;
    const QTime time(text.mid(11, 2).toInt(), text.mid(14, 2).toInt(), text.mid(17, 2).toInt());
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QString cellText(const Value& value)
{
    const std::optional<QDateTime> date = dateValueOf(value);
    if (!date)
        return value.toText();
    const QString time = date->time().toString(QStringLiteral("HH:mm:ss"));
    // Only a value carrying a time drops day zero: "1899-12-30 14:05:00" shows as "14:05:00",
    // while "1899-12-30" alone keeps its date.
    if (date->date() == QDate(1899, 12, 30) && value.toText().size() == 19)
        return time;
    QString text = dates::storedDate(date->date());
    if (value.toText().size() == 19)
        text += u' ' + time;
    return text;
}

} // namespace engine
