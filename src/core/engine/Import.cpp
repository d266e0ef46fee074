#include "Import.h"

#include "Connection.h"
#include "Database.h"
#include "Engine.h"
#include "Errors.h"
#include "FileSupport.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <limits>

namespace engine {

namespace {

// The source is added this many site records at a time (with their birds), which is also how
// often the progress is reported.
constexpr qint64 kSitesPerStep = 4000;

// The name under which the source file is attached to the destination's connection, and the
// temporary table of new keys.
const char* const kSourceAlias = "avilog_import_source";

// Runs an action statement with `values`; returns the rows it changed.
qint64 changed(Statement& statement, Connection& connection, const QList<Value>& values)
{
    Statement::Use use(statement);
    statement.bind(values);
    statement.run();
    return sqlite3_changes64(connection.handle());
}

// The first column of the first row the statement gives with `values`; `none` when there is no row
// or it is Null.
qint64 number(Statement& statement, const QList<Value>& values, qint64 none = 0)
{
    Statement::Use use(statement);
    statement.bind(values);
    if (!statement.step())
        return none;
    const Value value = statement.column(0);
    return value.isNull() ? none : value.toInteger();
}

// The source file attached to the destination's connection while the import runs, so that each
// step is one statement inside SQLite.
class AttachedSource {
public:
    AttachedSource(Connection& connection, const QString& path) : m_connection(connection)
    {
        auto attach = connection.prepareOnce(
            QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(kSourceAlias)));
        changed(*attach, connection, {Value(path)});
    }
    ~AttachedSource()
    {
        try {
            if (m_connection.isOpen()) {
                m_connection.exec(QStringLiteral("DROP TABLE IF EXISTS temp.avilog_import_keys"));
                m_connection.exec(QStringLiteral("DROP TABLE IF EXISTS temp.avilog_import_bird_keys"));
                m_connection.exec(QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(kSourceAlias)));
            }
        } catch (const EngineError&) {
        }
    }
    AttachedSource(const AttachedSource&) = delete;
    AttachedSource& operator=(const AttachedSource&) = delete;

private:
    Connection& m_connection;
};

// Whether the schema `schema` ("main" or the source's alias) holds the table `name`.
bool hasTable(Connection& connection, const QString& schema, const QString& name)
{
    return number(*connection.prepareOnce(
                      QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND name = ?")
                          .arg(schema)),
                  {Value(name)})
           > 0;
}

// What eBird knew of the source's records goes with them, under their new keys: EBIRD_SITE by the
// site keys of the step, EBIRD_BIRD by the bird keys (mapped as the site keys are). Either stays out
// when one of the files has no such table (a source of an older version opened read-only).
class EbirdRows {
public:
    EbirdRows(Connection& db, const QString& src)
    {
        const QString site = QLatin1String(kEbirdSiteTable), bird = QLatin1String(kEbirdBirdTable);
        if (hasTable(db, src, site) && hasTable(db, QStringLiteral("main"), site)) {
            m_sites = db.prepareOnce(
                QStringLiteral("INSERT INTO main.%2 (SITE, CHECKLIST_ID, LOCATION_ID, LATITUDE, LONGITUDE, PROTOCOL, "
                               "DURATION, DISTANCE, AREA, OBSERVERS, COMPLETE, COMMENTS) "
                               "SELECT k.new, e.CHECKLIST_ID, e.LOCATION_ID, e.LATITUDE, e.LONGITUDE, e.PROTOCOL, "
                               "e.DURATION, e.DISTANCE, e.AREA, e.OBSERVERS, e.COMPLETE, e.COMMENTS "
                               "FROM %1.%2 AS e JOIN temp.avilog_import_keys AS k ON k.old = e.SITE "
                               "WHERE e.SITE > ?1 AND e.SITE <= ?2")
                    .arg(src, site));
        }
        if (hasTable(db, src, bird) && hasTable(db, QStringLiteral("main"), bird)) {
            db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.avilog_import_bird_keys"));
            db.exec(QStringLiteral(
                "CREATE TEMP TABLE avilog_import_bird_keys (old INTEGER PRIMARY KEY, new INTEGER NOT NULL)"));
            m_lastBird = db.prepareOnce(QStringLiteral("SELECT max(RECNO) FROM main.BIRDS"));
            // The birds were added in the order of (LINK, RECNO) of the source: the n-th of them is
            // the new key of the n-th source bird.
            m_mapBirds = db.prepareOnce(
                QStringLiteral("INSERT INTO temp.avilog_import_bird_keys (old, new) "
                               "SELECT o.RECNO, n.RECNO FROM "
                               "(SELECT b.RECNO, row_number() OVER (ORDER BY b.LINK, b.RECNO) AS k "
                               " FROM %1.BIRDS AS b JOIN temp.avilog_import_keys AS s ON s.old = b.LINK "
                               " WHERE b.LINK > ?1 AND b.LINK <= ?2) AS o "
                               "JOIN (SELECT RECNO, row_number() OVER (ORDER BY RECNO) AS k FROM main.BIRDS "
                               " WHERE RECNO > ?3) AS n USING (k)")
                    .arg(src));
            m_birds = db.prepareOnce(QStringLiteral("INSERT INTO main.%2 (BIRD, DETAILS, BREEDING_CODE, MEDIA) "
                                                    "SELECT k.new, e.DETAILS, e.BREEDING_CODE, e.MEDIA FROM %1.%2 AS e "
                                                    "JOIN temp.avilog_import_bird_keys AS k ON k.old = e.BIRD")
                                         .arg(src, bird));
        }
    }

    // Before the step's birds are added.
    void beforeBirds() { m_birdsBefore = m_lastBird ? number(*m_lastBird, {}, -1) : -1; }

    // After them: the rows of the step's sites and birds.
    void add(Connection& db, qint64 from, qint64 to, qint64 birdsAdded)
    {
        if (m_sites)
            changed(*m_sites, db, {Value(from), Value(to)});
        if (!m_birds)
            return;
        db.exec(QStringLiteral("DELETE FROM temp.avilog_import_bird_keys"));
        if (changed(*m_mapBirds, db, {Value(from), Value(to), Value(m_birdsBefore)}) != birdsAdded)
            throw EngineError(errors::sentence(QStringLiteral("The new keys of the imported bird records could not be "
                                                              "matched in %1; nothing was imported")
                                                   .arg(db.label())));
        changed(*m_birds, db, {});
    }

private:
    std::unique_ptr<Statement> m_sites, m_birds, m_mapBirds, m_lastBird;
    qint64 m_birdsBefore = -1;
};

} // namespace

ImportCounts importRecords(Database& destination, Database& source, const Progress& progress)
{
    const auto to = destination.connection();
    const auto from = source.connection();
    to->checkOpen();
    from->checkOpen();
    if (sameFile(to->path(), from->path()))
        throw EngineError(QStringLiteral("The file \"%1\" cannot be imported into itself: choose another source file.")
                              .arg(QDir::toNativeSeparators(from->path())));
    if (destination.inTransaction())
        throw EngineError(QStringLiteral("Records can only be imported outside a transaction."));

    Connection& db = *to;
    const QString src = QLatin1String(kSourceAlias);
    AttachedSource attached(db, from->path());
    const qint64 total = number(
        *db.prepareOnce(
            QStringLiteral("SELECT (SELECT count(*) FROM %1.SITLOG) + (SELECT count(*) FROM %1.BIRDS)").arg(src)),
        {});

    ImportCounts added;
    Transaction transaction(destination);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.avilog_import_keys"));
    db.exec(QStringLiteral("CREATE TEMP TABLE avilog_import_keys (old INTEGER PRIMARY KEY, new INTEGER NOT NULL)"));

    // The site records of the source in key order, a step at a time: the last key of the step.
    auto stepEnd = db.prepareOnce(
        QStringLiteral("SELECT RECNO FROM %1.SITLOG WHERE RECNO > ? ORDER BY RECNO LIMIT 1 OFFSET %2")
            .arg(src)
            .arg(kSitesPerStep - 1));
    auto lastSource = db.prepareOnce(QStringLiteral("SELECT max(RECNO) FROM %1.SITLOG").arg(src));
    auto lastKey = db.prepareOnce(QStringLiteral("SELECT max(RECNO) FROM main.SITLOG"));
    auto addSites = db.prepareOnce(QStringLiteral("INSERT INTO main.SITLOG (f0, f1, f2, f3, f4, f5, f6, f7, f8) "
                                                  "SELECT f0, f1, f2, f3, f4, f5, f6, f7, f8 FROM %1.SITLOG "
                                                  "WHERE RECNO > ?1 AND RECNO <= ?2 ORDER BY RECNO")
                                       .arg(src));
    // Each new key is larger than any key the table ever had (RECNO is never reused), so the
    // records just added are those above the last key before them, in the order they were added:
    // the n-th of them is the new key of the n-th source record.
    auto mapKeys = db.prepareOnce(
        QStringLiteral("INSERT INTO temp.avilog_import_keys (old, new) "
                       "SELECT o.RECNO, n.RECNO FROM "
                       "(SELECT RECNO, row_number() OVER (ORDER BY RECNO) AS k FROM %1.SITLOG "
                       " WHERE RECNO > ?1 AND RECNO <= ?2) AS o "
                       "JOIN (SELECT RECNO, row_number() OVER (ORDER BY RECNO) AS k FROM main.SITLOG "
                       " WHERE RECNO > ?3) AS n USING (k)")
            .arg(src));
    // In the order of the sites, so that the new bird records follow their sites as when each
    // site is copied with its birds. A bird whose LINK names no site record is left out.
    auto addBirds = db.prepareOnce(QStringLiteral("INSERT INTO main.BIRDS (LINK, f0, f1, f2, f3, f4, f5) "
                                                  "SELECT k.new, b.f0, b.f1, b.f2, b.f3, b.f4, b.f5 FROM %1.BIRDS AS b "
                                                  "JOIN temp.avilog_import_keys AS k ON k.old = b.LINK "
                                                  "WHERE b.LINK > ?1 AND b.LINK <= ?2 ORDER BY b.LINK, b.RECNO")
                                       .arg(src));

    EbirdRows ebird(db, src);

    const qint64 last = number(*lastSource, {}, -1);
    qint64 from_ = std::numeric_limits<qint64>::min(); // below every key
    while (last >= 0 && from_ < last) {
        const qint64 to_ = number(*stepEnd, {Value(from_)}, last);
        const qint64 before = number(*lastKey, {}, -1);
        const qint64 sites = changed(*addSites, db, {Value(from_), Value(to_)});
        const qint64 mapped = changed(*mapKeys, db, {Value(from_), Value(to_), Value(before)});
        if (mapped != sites)
            throw EngineError(errors::sentence(QStringLiteral("The new keys of the imported site records could not be "
                                                              "matched in %1; nothing was imported")
                                                   .arg(db.label())));
        ebird.beforeBirds();
        const qint64 birds = changed(*addBirds, db, {Value(from_), Value(to_)});
        ebird.add(db, from_, to_, birds);
        added.sites += sites;
        added.birds += birds;
        from_ = to_;
        if (progress && total > 0)
            progress(double(added.sites + added.birds) / double(total));
    }
    transaction.commit();
    if (progress)
        progress(1.0);
    return added;
}

} // namespace engine
