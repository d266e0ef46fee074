/*
 * Builds the command text for the sqlite3 shell and the SQL strings the benchmark rows share, with
 * values written into the statements.
 */
#include "Rows.h"

#include <cmath>
#include <stdexcept>

namespace bench {

QString shellOpen(const QString& path)
{
    // The path sits inside double quotes, so a double quote in it would end the argument early.
    if (path.contains(QLatin1Char('"')))
        throw std::runtime_error("The data file's path must not hold a double quote: " + path.toStdString());
    return QStringLiteral(".open \"%1\"").arg(path);
}

QString shellOpenAndReadSchema(const QString& path)
{
    // Counting the schema entries makes the shell read the schema at setup time, not during the
    // first timed statement.
    return shellOpen(path) + QStringLiteral("\nselect count(*) from sqlite_schema;");
}

qint64 redrawPosition(int i, qint64 count)
{
    // Results fall in the range min(6, count) to count. For example, i = 0 and count = 100 give
    // lowest 6, span 95 and fraction 0.5, so 6 + 47 = 53.
    const qint64 lowest = qMin<qint64>(6, count);
    const qint64 span = count - lowest + 1;
    // Steps of the golden ratio land far from each other and never twice on one place.
    const double fraction = std::fmod(0.5 + double(i) * 0.6180339887498949, 1.0);
    return lowest + qMin<qint64>(span - 1, qint64(fraction * double(span)));
}

QString sixRowsByKey(const QString& table, const QList<qint64>& keys)
{
    QStringList numbers;
    for (qint64 key : keys)
        numbers << QString::number(key);
    return QStringLiteral("select * from %1 where RECNO in (%2);").arg(table, numbers.join(QLatin1Char(',')));
}

QString insertBirdSql(qint64 link, const NewBird& bird)
{
    // Each .arg fills the lowest-numbered markers still left: the link fills %1, the four text
    // fields %2 to %5, the number %6 and the note %7.
    return QStringLiteral("insert into BIRDS (LINK, f0, f1, f2, f3, f4, f5) values (%1, %2, %3, %4, %5, %6, %7);")
        .arg(link)
        .arg(sqlLiteral(bird.english), sqlLiteral(bird.latin), sqlLiteral(bird.sexAge), sqlLiteral(bird.behaviour))
        .arg(bird.number)
        .arg(sqlLiteral(bird.note));
}

} // namespace bench
