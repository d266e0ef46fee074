#include "Import.h"

#include "Connection.h"
#include "Database.h"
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
        const qint64 birds = changed(*addBirds, db, {Value(from_), Value(to_)});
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
