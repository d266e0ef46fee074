#include "Import.h"

#include "Connection.h"
#include "Database.h"
#include "Errors.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <system_error>

namespace engine {

namespace {

// The source is added this many site records at a time (with their birds), which is also how
// often the progress is reported.
constexpr qint64 kSitesPerStep = 4000;

// The name under which the source file is attached to the destination's connection, and the
// temporary table of new keys.
const char* const kSourceAlias = "avilog_import_source";

// A statement of the destination's connection with values bound by position.
class SqlStep {
public:
    SqlStep(Connection& connection, const QString& sql) : m_connection(connection)
    {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(connection.handle(), text.constData(), int(text.size()), &m_statement, nullptr);
        if (rc != SQLITE_OK)
            throw connection.error(rc);
    }
    ~SqlStep() { sqlite3_finalize(m_statement); }
    SqlStep(const SqlStep&) = delete;
    SqlStep& operator=(const SqlStep&) = delete;

    SqlStep& bind(int position, qint64 number)
    {
        sqlite3_bind_int64(m_statement, position, number);
        return *this;
    }
    SqlStep& bind(int position, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Runs an action statement; returns the rows it changed.
    qint64 run()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            fail(rc);
        sqlite3_reset(m_statement);
        return sqlite3_changes64(m_connection.handle());
    }
    // The first column of the first row; `none` when there is no row or it is Null.
    qint64 number(qint64 none = 0)
    {
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            fail(rc);
        const qint64 value = rc == SQLITE_ROW && sqlite3_column_type(m_statement, 0) != SQLITE_NULL
            ? sqlite3_column_int64(m_statement, 0)
            : none;
        sqlite3_reset(m_statement);
        return value;
    }

private:
    [[noreturn]] void fail(int rc)
    {
        const EngineError error = m_connection.error(rc);
        sqlite3_reset(m_statement);
        throw error;
    }

    Connection& m_connection;
    sqlite3_stmt* m_statement = nullptr;
};

bool sameFile(const QString& a, const QString& b)
{
    std::error_code failure;
    const bool same = std::filesystem::equivalent(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString(),
                                                  failure);
    return !failure && same;
}

// The source file attached to the destination's connection while the import runs, so that each
// step is one statement inside SQLite.
class AttachedSource {
public:
    AttachedSource(Connection& connection, const QString& path) : m_connection(connection)
    {
        SqlStep(connection, QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(kSourceAlias))).bind(1, path).run();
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
    const qint64 total = SqlStep(db, QStringLiteral("SELECT (SELECT count(*) FROM %1.SITLOG) + (SELECT count(*) FROM %1.BIRDS)").arg(src))
                             .number();

    ImportCounts added;
    Transaction transaction(destination);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.avilog_import_keys"));
    db.exec(QStringLiteral("CREATE TEMP TABLE avilog_import_keys (old INTEGER PRIMARY KEY, new INTEGER NOT NULL)"));

    // The site records of the source in key order, a step at a time: the last key of the step.
    SqlStep stepEnd(db, QStringLiteral("SELECT RECNO FROM %1.SITLOG WHERE RECNO > ? ORDER BY RECNO LIMIT 1 OFFSET %2")
                            .arg(src)
                            .arg(kSitesPerStep - 1));
    SqlStep lastSource(db, QStringLiteral("SELECT max(RECNO) FROM %1.SITLOG").arg(src));
    SqlStep lastKey(db, QStringLiteral("SELECT max(RECNO) FROM main.SITLOG"));
    SqlStep addSites(db, QStringLiteral("INSERT INTO main.SITLOG (f0, f1, f2, f3, f4, f5, f6, f7, f8) "
                                        "SELECT f0, f1, f2, f3, f4, f5, f6, f7, f8 FROM %1.SITLOG "
                                        "WHERE RECNO > ?1 AND RECNO <= ?2 ORDER BY RECNO")
                             .arg(src));
    // Each new key is larger than any key the table ever had (RECNO is never reused), so the
    // records just added are those above the last key before them, in the order they were added:
    // the n-th of them is the new key of the n-th source record.
    SqlStep mapKeys(db, QStringLiteral("INSERT INTO temp.avilog_import_keys (old, new) "
                                       "SELECT o.RECNO, n.RECNO FROM "
                                       "(SELECT RECNO, row_number() OVER (ORDER BY RECNO) AS k FROM %1.SITLOG "
                                       " WHERE RECNO > ?1 AND RECNO <= ?2) AS o "
                                       "JOIN (SELECT RECNO, row_number() OVER (ORDER BY RECNO) AS k FROM main.SITLOG "
                                       " WHERE RECNO > ?3) AS n USING (k)")
                            .arg(src));
    // In the order of the sites, so that the new bird records follow their sites as when each
    // site is copied with its birds. A bird whose LINK names no site record is left out.
    SqlStep addBirds(db, QStringLiteral("INSERT INTO main.BIRDS (LINK, f0, f1, f2, f3, f4, f5) "
                                        "SELECT k.new, b.f0, b.f1, b.f2, b.f3, b.f4, b.f5 FROM %1.BIRDS AS b "
                                        "JOIN temp.avilog_import_keys AS k ON k.old = b.LINK "
                                        "WHERE b.LINK > ?1 AND b.LINK <= ?2 ORDER BY b.LINK, b.RECNO")
                             .arg(src));

    const qint64 last = lastSource.number(-1);
    qint64 from_ = std::numeric_limits<qint64>::min(); // below every key
    while (last >= 0 && from_ < last) {
        const qint64 to_ = stepEnd.bind(1, from_).number(last);
        const qint64 before = lastKey.number(-1);
        const qint64 sites = addSites.bind(1, from_).bind(2, to_).run();
        const qint64 mapped = mapKeys.bind(1, from_).bind(2, to_).bind(3, before).run();
        if (mapped != sites)
            throw EngineError(errors::sentence(QStringLiteral("The new keys of the imported site records could not be "
                                                              "matched in %1; nothing was imported")
                                                   .arg(db.label())));
        const qint64 birds = addBirds.bind(1, from_).bind(2, to_).run();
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
