#pragma once

#include "Bench.h"
#include "DataFiles.h"

#include <QString>
#include <QStringList>

// What the rows of the table share: the choices a run of the benchmark makes, and how the shell's
// side of a row is written.
namespace bench {

struct RowOptions {
    QString searchText = QStringLiteral("owl"); // what the bird search looks for
    QString pickerText = QStringLiteral("rob"); // what the picker's filter looks for in the reference list
    int redrawsPerRun = 200;                    // redraws are short: many make one timed run
    int insertsPerRun = 10;
};

// A text as an SQL literal for the shell's scripts.
inline QString sqlLiteral(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// The shell's command that opens a data file.
QString shellOpen(const QString& path);

// Opens the file and reads its schema, so that the work after it starts where the program's does:
// with the file open.
QString shellOpenAndReadSchema(const QString& path);

// The scroll position (the 1-based position of the bottom row) of redraw i in a list of `count`
// records: spread over the whole list, each next one far from the last, every row filled.
qint64 redrawPosition(int i, qint64 count);

// The shell's "six rows by key" of a redraw.
QString sixRowsByKey(const QString& table, const QList<qint64>& keys);

// The values of the bird record the add rows write, and the shell's insert of the same record.
struct NewBird {
    QString english = QStringLiteral("Bench Bird");
    QString latin = QStringLiteral("Benchus benchus");
    QString sexAge = QStringLiteral("adult");
    QString behaviour = QStringLiteral("feeding");
    int number = 3;
    QString note = QStringLiteral("Added by the benchmark.");
};
QString insertBirdSql(qint64 link, const NewBird& bird = {});

} // namespace bench
