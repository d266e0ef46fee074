/*
 * Keeps what eBird reported for site and bird records in two side tables keyed by the record's
 * RECNO, and reads it back as maps from column name to text. The single column table in
 * storedColumns drives both directions: insertSql builds the column list, write binds values in
 * that order, and read selects and unpacks columns in the same order, so a column added there is
 * written and read alike. Writes with no non-empty value are skipped. Reads give an empty map when
 * either table is missing. preferred then settles between a record's own field and the kept value.
 */
#include "EbirdStore.h"

#include "core/engine/Database.h"
#include "core/engine/Engine.h"

#include <QStringList>

namespace exchange::ebirdstore {

namespace {

using ebird::Level;

// Column names of one level in storedColumns order; the INSERT column list, the bound parameters
// and the SELECT list all depend on this same order.
QStringList columnsOf(Level level)
{
    QStringList names;
    for (const StoredColumn& column : storedColumns()) {
        if (column.level == level)
            names << column.name;
    }
    return names;
}

// The statement that stores one record's kept columns of `level` into `table`.
QString insertSql(const QString& table, const QString& key, Level level)
{
    // For the bird level this yields "INSERT OR REPLACE INTO <table> (BIRD, DETAILS,
    // BREEDING_CODE, MEDIA) VALUES (?, ?, ?, ?)": the leading ? is the key and each column adds ",
    // ?".
    const QStringList names = columnsOf(level);
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2, %3) VALUES (?%4)")
        .arg(table, key, names.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(names.size()));
}

void write(engine::Database& data, const QString& sql, Level level, qint64 recno, const Values& values)
{
    // Stops at the first non-empty value; an empty map or one of only empty strings writes
    // nothing, so a row already kept for that RECNO stays as it was.
    bool any = false;
    for (auto v = values.cbegin(); v != values.cend() && !any; ++v)
        any = !v.value().isEmpty();
    if (!any)
        return;
    // Built once, from the same columnsOf calls insertSql uses, so parameter i+1 always lines up
    // with column i of the statement.
    static const QStringList checklistNames = columnsOf(Level::Checklist);
    static const QStringList rowNames = columnsOf(Level::Row);
    QList<engine::Value> params{engine::Value(recno)};
    for (const QString& name : level == Level::Checklist ? checklistNames : rowNames) {
        // A missing name and an empty value are both bound as NULL; because the statement replaces
        // the whole row, such a column is cleared rather than kept.
        const QString value = values.value(name);
        params << (value.isEmpty() ? engine::Value() : engine::Value(value));
    }
    data.executeSqlite(sql, params);
}

QHash<qint64, Values> read(engine::Database& data, const QString& sql, Level level)
{
    QHash<qint64, Values> all;
    // Files lacking either table (hasTables counts both) read as having nothing kept instead of
    // failing on a missing table.
    if (!hasTables(data))
        return all;
    const QStringList names = columnsOf(level);
    // %1 becomes the names joined by ", e.", e.g. "SELECT e.SITE, e.CHECKLIST_ID, e.LOCATION_ID,
    // ..."; row position 0 is the key and position i+1 is names[i].
    data.forEachSqliteRow(sql.arg(names.join(QStringLiteral(", e."))), {},
                          [&all, &names](const QList<engine::Value>& row) {
                              Values values;
                              for (int i = 0; i < names.size(); ++i) {
                                  // NULL columns are left out of the map, so to callers a missing
                                  // key and an absent value mean the same.
                                  if (!row.at(i + 1).isNull())
                                      values.insert(names[i], row.at(i + 1).toText());
                              }
                              all.insert(row.at(0).toInteger(), values);
                              return true;
                          });
    return all;
}

} // namespace

const QList<StoredColumn>& storedColumns()
{
    // Comments appears at both levels (COMMENTS per checklist, DETAILS per bird), so lookups must
    // match level as well as role; MEDIA holds Role::None and is reached only through mediaColumn.
    static const QList<StoredColumn> columns{
        {QStringLiteral("CHECKLIST_ID"), Level::Checklist, Role::ChecklistId},
        {QStringLiteral("LOCATION_ID"), Level::Checklist, Role::LocationId},
        {QStringLiteral("LATITUDE"), Level::Checklist, Role::Latitude},
        {QStringLiteral("LONGITUDE"), Level::Checklist, Role::Longitude},
        {QStringLiteral("PROTOCOL"), Level::Checklist, Role::Protocol},
        {QStringLiteral("DURATION"), Level::Checklist, Role::Duration},
        {QStringLiteral("DISTANCE"), Level::Checklist, Role::Distance},
        {QStringLiteral("AREA"), Level::Checklist, Role::Area},
        {QStringLiteral("OBSERVERS"), Level::Checklist, Role::Observers},
        {QStringLiteral("COMPLETE"), Level::Checklist, Role::Complete},
        {QStringLiteral("COMMENTS"), Level::Checklist, Role::Comments},
        {QStringLiteral("DETAILS"), Level::Row, Role::Comments},
        {QStringLiteral("BREEDING_CODE"), Level::Row, Role::BreedingCode},
        {QStringLiteral("MEDIA"), Level::Row, Role::None},
    };
    return columns;
}

QString columnOf(Level level, Role role)
{
    // Without this, None would match MEDIA at the bird level and a slot with no role would be
    // mapped onto the media column.
    if (role == Role::None)
        return QString();
    for (const StoredColumn& column : storedColumns()) {
        if (column.level == level && column.role == role)
            return column.name;
    }
    return QString();
}

QString mediaColumn()
{
    return QStringLiteral("MEDIA");
}

bool hasTables(engine::Database& data)
{
    // Counts which of the two table names exist; a file with only one of them is treated as having
    // neither.
    return data.sqliteValue(
                   QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?)"),
                   {engine::Value(QLatin1String(engine::kEbirdSiteTable)),
                    engine::Value(QLatin1String(engine::kEbirdBirdTable))})
               .toInteger()
           == 2;
}

void writeSite(engine::Database& data, qint64 recno, const Values& values)
{
    // The statement depends only on the fixed column table, so it is built once on first use.
    static const QString sql = insertSql(QLatin1String(engine::kEbirdSiteTable), QStringLiteral("SITE"),
                                         Level::Checklist);
    write(data, sql, Level::Checklist, recno, values);
}

void writeBird(engine::Database& data, qint64 recno, const Values& values)
{
    static const QString sql = insertSql(QLatin1String(engine::kEbirdBirdTable), QStringLiteral("BIRD"), Level::Row);
    write(data, sql, Level::Row, recno, values);
}

QHash<qint64, Values> readSites(engine::Database& data)
{
    return read(data, QStringLiteral("SELECT e.SITE, e.%1 FROM EBIRD_SITE AS e"), Level::Checklist);
}

QHash<qint64, Values> readBirds(engine::Database& data)
{
    return read(data, QStringLiteral("SELECT e.BIRD, e.%1 FROM EBIRD_BIRD AS e"), Level::Row);
}

// Case is ignored. Kept "Lake Park North" with field "Lake Park" gives the kept value; field "Mill
// Pond" against kept "Lake Park" gives the field; an empty kept value gives the field, even when
// that is empty too.
QString preferred(const QString& field, const QString& kept)
{
    if (kept.isEmpty())
        return field;
    if (field.isEmpty() || kept.startsWith(field, Qt::CaseInsensitive) || field.startsWith(kept, Qt::CaseInsensitive))
        return kept;
    return field;
}

} // namespace exchange::ebirdstore
