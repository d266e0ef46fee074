/*
 * Builds five in-process rows that drive the engine's record sets directly on the working copy,
 * each paired with shell SQL that returns the same records. The database opens in the constructor
 * and stays open across every row. m_sites and m_birds hold the last record set opened, and the
 * redraw row reads the sorted set its before step opened. m_redrawKeys carries the keys each
 * redraw read to the shell step of the same number, and m_lastSite carries the site the inserts
 * link to.
 */
#include "EngineRows.h"

#include "core/engine/Dates.h"
#include "core/engine/Engine.h"

#include <stdexcept>

namespace bench {

namespace {

QString otherField(int i)
{
    // Odd operations sort by f2 and even ones by f1, so no two operations in a row ask for the
    // same order.
    return i % 2 ? QStringLiteral("f2") : QStringLiteral("f1");
}

} // namespace

EngineRows::EngineRows(const DataFile& file, const RowOptions& options)
    : m_file(file)
    , m_options(options)
    , m_db(engine::OpenDatabase(file.path))
{
}

EngineRows::~EngineRows()
{
    // Both record sets are released before the database closes, so none is still open when Close
    // runs.
    m_birds.reset();
    m_sites.reset();
    if (m_db && m_db->isOpen())
        m_db->Close();
}

QList<InProcessRow> EngineRows::rows()
{
    const QString setup = shellOpenAndReadSchema(m_file.path);
    QList<InProcessRow> rows;

    InProcessRow reload;
    reload.operation = QStringLiteral("engine: site key list by another field");
    reload.target = 1.5;
    reload.perRun = 2;
    reload.shellSetup = setup;
    reload.program = [this](int i) {
        m_sites = m_db->OpenRecordset(QStringLiteral("select * from SITLOG ORDER BY ") + otherField(i));
        m_sites->MoveLast();
    };
    reload.shell = [](int i) {
        return ShellStep{{}, QStringLiteral("select RECNO from SITLOG order by %1;").arg(otherField(i))};
    };
    rows << reload;

    InProcessRow reloadDate;
    reloadDate.operation = QStringLiteral("engine: site key list by the date");
    reloadDate.target = 1.5;
    reloadDate.perRun = 2;
    reloadDate.shellSetup = setup;
    reloadDate.program = [this](int) {
        m_sites = m_db->OpenRecordset(QStringLiteral("select * from SITLOG ORDER BY CDate(f0)"));
        m_sites->MoveLast();
    };
    reloadDate.shell = [](int) {
        return ShellStep{{},
                         QStringLiteral("select RECNO from SITLOG order by %1, RECNO;")
                             .arg(engine::dates::sortKeySql(QStringLiteral("f0")))};
    };
    rows << reloadDate;

    InProcessRow redraw;
    redraw.operation = QStringLiteral("engine: six rows at a position");
    redraw.target = 3;
    redraw.perRun = m_options.redrawsPerRun;
    redraw.shellSetup = setup;
    redraw.before = [this] {
        m_sites = m_db->OpenRecordset(QStringLiteral("select * from SITLOG ORDER BY CDate(f0)"));
        m_sites->MoveLast();
    };
    redraw.program = [this](int i) {
        engine::Recordset& rs = *m_sites;
        const qint64 count = rs.RecordCount();
        rs.MoveLast();
        // From the last record, a move of position minus count lands on index position - 1: with
        // 1000 records and a position of 500, Move(-500) goes from index 999 to index 499.
        rs.Move(redrawPosition(i, count) - count);
        QList<qint64> keys;
        // Up to six records are read walking back toward the start, fewer when Bof comes first;
        // f0's text is read and dropped so that its conversion is part of the timed work.
        for (int r = 0; r < 6 && !rs.Bof(); ++r) {
            rs.Fields(QStringLiteral("f0")).toText();
            keys << rs.Fields(QStringLiteral("RECNO")).toInteger();
            rs.MovePrevious();
        }
        m_redrawKeys.insert(i, keys);
    };
    redraw.shell = [this](int i) {
        // take removes the keys as the shell step is built, so the hash holds only operations
        // whose shell step is still to come.
        return ShellStep{{}, sixRowsByKey(QStringLiteral("SITLOG"), m_redrawKeys.take(i))};
    };
    rows << redraw;

    InProcessRow search;
    search.operation = QStringLiteral("engine: bird search");
    search.target = 1.5;
    search.shellSetup = setup;
    search.program = [this](int) {
        // The engine's pattern puts '*' around the search text, where the shell's LIKE pattern
        // uses '%'.
        m_birds = m_db->OpenRecordset(QStringLiteral("select * from BIRDS where [f0] like ?"),
                                      {engine::Value(QLatin1Char('*') + m_options.searchText + QLatin1Char('*'))});
        m_birds->MoveLast();
    };
    search.shell = [this](int) {
        return ShellStep{{},
                         QStringLiteral("select RECNO from BIRDS where f0 like %1;")
                             .arg(sqlLiteral(QLatin1Char('%') + m_options.searchText + QLatin1Char('%')))};
    };
    rows << search;

    InProcessRow add;
    add.operation = QStringLiteral("engine: add one bird (AddNew, Update)");
    add.target = 3;
    add.perRun = m_options.insertsPerRun;
    add.shellSetup = setup;
    add.before = [this] {
        // Every insert links to the site numbered by the file's site count, and the shell's
        // inserts use the same number.
        m_lastSite = m_file.sites;
        m_birds = m_db->OpenRecordset(QStringLiteral("select * from BIRDS where LINK = %1").arg(m_lastSite));
    };
    add.program = [this](int) {
        const NewBird bird;
        engine::Recordset& rs = *m_birds;
        rs.AddNew();
        rs.SetField(QStringLiteral("f0"), bird.english);
        rs.SetField(QStringLiteral("f1"), bird.latin);
        rs.SetField(QStringLiteral("f2"), bird.sexAge);
        rs.SetField(QStringLiteral("f3"), bird.behaviour);
        rs.SetField(QStringLiteral("f4"), bird.number);
        rs.SetField(QStringLiteral("f5"), bird.note);
        rs.SetField(QStringLiteral("LINK"), m_lastSite);
        rs.Update();
    };
    add.shell = [this](int) { return ShellStep{{}, insertBirdSql(m_lastSite)}; };
    add.after = [this] { m_birds.reset(); };
    rows << add;

    return rows;
}

} // namespace bench
