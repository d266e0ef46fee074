/*
 * Times importing a generated eBird download into an empty data file against the sqlite3 shell
 * doing the same with .import and two INSERT ... SELECT statements, and builds memory rows for a
 * probe program that imports or exports. prepare writes the shared inputs once into an import
 * subfolder: the CSV download, an empty data file with default settings, and MEMORY.MDB; the
 * destructor deletes that folder. importDownload, exportJoined, exportEbird and openOnly each open
 * a data file, do one job and close it. memoryRow only names files that prepare makes, so prepare
 * must have run before its row is measured.
 */
#include "ImportRows.h"

#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/Recordset.h"
#include "core/exchange/CsvExport.h"
#include "core/exchange/EbirdExport.h"
#include "core/exchange/RecordImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace bench {

namespace {

void require(bool condition, const QString& what)
{
    if (!condition)
        throw std::runtime_error(what.toStdString());
}

void copyFresh(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite, so an existing target is removed first, and a failed removal
    // stops the row with its own message.
    if (QFileInfo::exists(to))
        require(QFile::remove(to), QStringLiteral("Cannot remove %1.").arg(to));
    require(QFile::copy(from, to), QStringLiteral("Cannot copy %1 to %2.").arg(from, to));
}

QString shellQuoted(const QString& path)
{
    // The path goes inside single quotes for the shell's cp and inside double quotes for .import,
    // so either quote in it would end the quoting early; both are refused.
    require(!path.contains(QLatin1Char('\'')) && !path.contains(QLatin1Char('"')),
            QStringLiteral("The path must not hold a quote: ") + path);
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

int slotOf(exchange::Role role)
{
    // The site field each imported role fills: location 1, state 2, time 3, checklist id 4; any
    // other role gets -1.
    switch (role) {
    case exchange::Role::Location:
        return 1;
    case exchange::Role::State:
        return 2;
    case exchange::Role::Time:
        return 3;
    case exchange::Role::ChecklistId:
        return 4;
    default:
        return -1;
    }
}

} // namespace

ImportRows::ImportRows(const DataFile& file, const QString& reference) : m_file(file), m_reference(reference)
{
    m_folder = QDir(file.folder).filePath(QStringLiteral("import"));
    require(QDir().mkpath(m_folder), QStringLiteral("Cannot make the folder %1.").arg(m_folder));
}

ImportRows::~ImportRows()
{
    QDir(m_folder).removeRecursively();
}

QString ImportRows::work(const QString& name) const
{
    return QDir(m_folder).filePath(name);
}

void ImportRows::writeDownload(const QString& path, const QString& reference, qint64 sites, int birds)
{
    QList<QPair<QString, QString>> names;
    {
        auto ref = engine::OpenDatabase(reference, engine::FileKind::ReferenceFile);
        auto rs = ref->OpenRecordset(QStringLiteral("select ENGLISH, LATIN from BIRDS ORDER BY RECNO"));
        if (rs->RecordCount() > 0)
            rs->MoveFirst();
        // At most 2000 names are taken, in RECNO order; if every name has a comma or quote, the
        // require below fails the row.
        while (!rs->Eof() && names.size() < 2000) {
            const QString english = rs->Fields(0).toText(), latin = rs->Fields(1).toText();
            // Plain names only, so that every row is matched and the file needs no quoting.
            if (!english.contains(QLatin1Char(',')) && !english.contains(QLatin1Char('"'))
                && !latin.contains(QLatin1Char(',')))
                names.append({english, latin});
            rs->MoveNext();
        }
        ref->Close();
    }
    require(!names.isEmpty(), QStringLiteral("The reference file names no species."));
    QFile out(path);
    require(out.open(QIODevice::WriteOnly | QIODevice::Truncate), QStringLiteral("Cannot write %1.").arg(path));
    // Every bird of a site shares the Submission ID S(s+1), so each site is one checklist of
    // `birds` lines, ended by CRLF.
    QByteArray chunk = "Submission ID,Common Name,Scientific Name,Count,State/Province,County,Location,Date,Time\r\n";
    for (qint64 s = 0; s < sites; ++s) {
        // Each field is derived from the site number s, so the file is the same on every run: for
        // s = 0 the tail is ",NC-0,County 0,Site 0,1990-01-01,01:00 AM," and the years run from
        // 1990 to 2024.
        const QString checklist = QStringLiteral(",NC-%1,County %2,Site %3,%4-%5-%6,%7:%8 %9,")
                                      .arg(s % 50)
                                      .arg(s % 100)
                                      .arg(s % 5000)
                                      .arg(1990 + s % 35)
                                      .arg(1 + s % 12, 2, 10, QLatin1Char('0'))
                                      .arg(1 + s % 28, 2, 10, QLatin1Char('0'))
                                      .arg(1 + s % 12, 2, 10, QLatin1Char('0'))
                                      .arg(s % 60, 2, 10, QLatin1Char('0'))
                                      .arg(s % 2 ? QStringLiteral("PM") : QStringLiteral("AM"));
        for (int b = 0; b < birds; ++b) {
            // Species are spread by (s*7 + b*13) mod the name count; the count is "X" when s + b
            // is a multiple of 9 and 1 to 20 otherwise, so site 0's first bird has X.
            const auto& name = names[(s * 7 + b * 13) % names.size()];
            const QString count = (s + b) % 9 == 0 ? QStringLiteral("X") : QString::number(1 + (s + b) % 20);
            // The tail's leading comma joins it to the count and its trailing comma is cut off, so
            // the first line is S1, the two names, X, NC-0, County 0, Site 0, 1990-01-01, 01:00
            // AM.
            const QString line = QStringLiteral("S%1,%2,%3,%4%5\r\n")
                                     .arg(s + 1)
                                     .arg(name.first, name.second, count, checklist.left(checklist.size() - 1));
            chunk += line.toUtf8();
        }
        // The buffer is written whenever it passes 1 << 20 bytes and once more after the loop;
        // each write must take the whole buffer.
        if (chunk.size() > (1 << 20)) {
            require(out.write(chunk) == chunk.size(), QStringLiteral("Cannot write %1.").arg(path));
            chunk.clear();
        }
    }
    require(out.write(chunk) == chunk.size(), QStringLiteral("Cannot write %1.").arg(path));
}

qint64 ImportRows::importDownload(const QString& dataFile, const QString& csv, const QString& reference)
{
    exchange::SpeciesMatcher matcher;
    {
        auto ref = engine::OpenDatabase(reference, engine::FileKind::ReferenceFile);
        matcher = exchange::SpeciesMatcher::fromReferenceFile(*ref);
        ref->Close();
    }
    auto db = engine::OpenDatabase(dataFile);
    auto store = db->OpenRecordset(QStringLiteral("VARS"));
    store->SetIndex(QStringLiteral("IVAR"));
    exchange::ImportOptions options;
    options.siteSlotOf = slotOf;
    options.birdSlotOf = [](exchange::Role) { return -1; };
    const exchange::ImportFile file = exchange::detectImportFile(csv);
    require(file.error.isEmpty(), file.error);
    const exchange::ImportAnalysis analysis = exchange::analyseImport(file, *db, *store, matcher, options);
    require(analysis.error.isEmpty(), analysis.error);
    // A single unmatched species name stops the row before importRecords runs.
    require(analysis.unmatched.isEmpty(), QStringLiteral("%1 names were not matched.").arg(analysis.unmatched.size()));
    const exchange::ImportReport report = exchange::importRecords(file, *db, *store, matcher, options);
    store.reset();
    db->Close();
    return report.birdsAdded;
}

qint64 ImportRows::exportJoined(const QString& dataFile, const QString& path)
{
    auto db = engine::OpenDatabase(dataFile);
    const exchange::ExportOutcome outcome = exchange::exportJoinedRecords(*db, {}, {}, path);
    db->Close();
    require(outcome.state == exchange::ExportOutcome::State::Done,
            QStringLiteral("The CSV export failed: ") + outcome.error);
    return outcome.rows;
}

qint64 ImportRows::exportEbird(const QString& dataFile, const QString& path)
{
    // Site fields 1 to 3 get the location, state and time roles, the same slots slotOf gives them
    // on import.
    exchange::FieldRoles roles;
    roles.setSiteRole(1, exchange::Role::Location);
    roles.setSiteRole(2, exchange::Role::State);
    roles.setSiteRole(3, exchange::Role::Time);
    exchange::EbirdExportOptions options;
    options.includeSubmitted = true;
    auto db = engine::OpenDatabase(dataFile);
    const exchange::EbirdExportResult result = exchange::exportToEbird(*db, nullptr, roles, path, options);
    db->Close();
    require(result.state == exchange::ExportOutcome::State::Done,
            QStringLiteral("The eBird export failed: ") + result.error);
    return result.rows;
}

void ImportRows::openOnly(const QString& dataFile)
{
    auto db = engine::OpenDatabase(dataFile);
    db->Close();
}

void ImportRows::writeEmptyDataFile(const QString& path)
{
    // The file is removed so createDataFile starts from nothing; default settings for a default
    // ScreenMetrics then go into VARS, and the store is released before Close.
    if (QFileInfo::exists(path))
        require(QFile::remove(path), QStringLiteral("Cannot remove %1.").arg(path));
    schema::createDataFile(path);
    auto db = engine::OpenDatabase(path);
    auto store = db->OpenRecordset(QStringLiteral("VARS"));
    store->SetIndex(QStringLiteral("IVAR"));
    settings::writeDefaultSettings(*db, *store, settings::ScreenMetrics{});
    store.reset();
    db->Close();
}

void ImportRows::prepare()
{
    // The guard lets every measurement's before step call prepare without writing the download and
    // files again.
    if (m_prepared)
        return;
    writeDownload(work(QStringLiteral("MyEBirdData.csv")), m_reference, m_file.sites, m_file.birds);
    const QString empty = work(QStringLiteral("empty.mdb"));
    writeEmptyDataFile(empty);
    // MEMORY.MDB is copied only here, so the memory row's first import runs into an empty file and
    // later ones into the file the earlier ones filled.
    copyFresh(empty, work(QStringLiteral("MEMORY.MDB")));
    m_prepared = true;
}

MemoryRow ImportRows::memoryRow(const QString& probe) const
{
    MemoryRow memory;
    memory.operation = QStringLiteral("peak memory importing the %1-row download (first run into an empty file, later "
                                      "runs find every checklist held; shell column: the probe only started)")
                           .arg(QLocale(QLocale::English).toString(m_file.sites * m_file.birds));
    memory.limitMb = 100;
    memory.program = {probe,
                      {QStringLiteral("--import"), work(QStringLiteral("MEMORY.MDB")),
                       work(QStringLiteral("MyEBirdData.csv")), m_reference},
                      {},
                      m_folder,
                      {}};
    // The empty probe is the same program started with no arguments, so the difference is the
    // import's own memory above the probe's start-up.
    memory.empty = {probe, {}, {}, m_folder, {}};
    return memory;
}

QList<MemoryRow> ImportRows::exportMemoryRows(const QString& probe) const
{
    const QString birds = QLocale(QLocale::English).toString(m_file.sites * m_file.birds);
    // Both export rows are held against the probe only opening the same file, so opening is
    // subtracted and the 50 MB limit covers the export alone.
    const ProcessCommand opened{probe, {QStringLiteral("--open"), m_file.path}, {}, m_folder, {}};
    MemoryRow joined;
    joined.operation = QStringLiteral("peak memory exporting every record (%1 birds) joined to CSV (shell column: the "
                                      "probe only opening the file)")
                           .arg(birds);
    joined.limitMb = 50;
    joined.program = {
        probe, {QStringLiteral("--export"), m_file.path, work(QStringLiteral("all.csv"))}, {}, m_folder, {}};
    joined.empty = opened;
    MemoryRow ebird;
    ebird.operation = QStringLiteral("peak memory exporting every record (%1 birds) to eBird's Record Format (shell "
                                     "column: the probe only opening the file)")
                          .arg(birds);
    ebird.limitMb = 50;
    ebird.program = {
        probe, {QStringLiteral("--export-ebird"), m_file.path, work(QStringLiteral("ebird.csv"))}, {}, m_folder, {}};
    ebird.empty = opened;
    return {joined, ebird};
}

QList<InProcessRow> ImportRows::rows()
{
    QList<InProcessRow> rows;
    InProcessRow import;
    import.operation = QStringLiteral(
                           "import eBird's download (%1 rows, one checklist per site) into an empty data file")
                           .arg(QLocale(QLocale::English).toString(m_file.sites * m_file.birds));
    import.target = 2;
    import.before = [this] { prepare();
};
import.prepare = [this](int) { copyFresh(work(QStringLiteral("empty.mdb")), work(QStringLiteral("IMPORT.MDB")));
};
import.program = [this](int) {
    // The untimed prepare step has just copied empty.mdb over IMPORT.MDB, so every timed import,
    // from reading the reference file to closing the data file, starts from an empty file.
    const qint64 birds = importDownload(work(QStringLiteral("IMPORT.MDB")), work(QStringLiteral("MyEBirdData.csv")),
                                        m_reference);
// The import must add exactly sites times birds records, for example 5000 for 1000 sites of 5
// birds; any other number fails the row.
require(birds == m_file.sites * m_file.birds, QStringLiteral("The import added %1 bird records.").arg(birds));
}
;
import.shell = [this](int) { const QString into = work(QStringLiteral("shell-import.mdb"));
// The cp and the schema read sit in the prologue, which measure puts in both the base and the work
// script, so the copy and the open cancel out of the shell's time.
const QString prologue =
    QStringLiteral(".shell cp %1 %2\n").arg(shellQuoted(work(QStringLiteral("empty.mdb"))), shellQuoted(into))
    + shellOpenAndReadSchema(into);
// In one transaction, .import loads the CSV into table dl, one SITLOG row is added per Submission
// ID in file order with the ID kept in f4, and the birds are joined to their site through f4, with
// "X" counts stored as 0. A date of 1990-01-01 becomes 01/01/90, and a year outside 1930 to 2029
// keeps all four digits. The CSV path's single quotes from shellQuoted are swapped for double
// quotes for .import.
const QString sql =
    QStringLiteral("BEGIN;\n"
                   ".import --csv %1 dl\n"
                   "INSERT INTO SITLOG (f0, f1, f2, f3, f4, f8) SELECT substr(Date, 6, 2) || '/' || "
                   "substr(Date, 9, 2) || '/' || CASE WHEN substr(Date, 1, 4) BETWEEN '1930' AND '2029' "
                   "THEN substr(Date, 3, 2) ELSE substr(Date, 1, 4) END, Location, \"State/Province\", Time, "
                   "\"Submission ID\", 'County: ' || County FROM dl GROUP BY \"Submission ID\" ORDER BY min(rowid);\n"
                   "INSERT INTO BIRDS (LINK, f0, f1, f4) SELECT s.RECNO, d.\"Common Name\", d.\"Scientific Name\", "
                   "CASE d.Count WHEN 'X' THEN 0 ELSE CAST(d.Count AS REAL) END FROM dl AS d JOIN SITLOG AS s "
                   "ON s.f4 = d.\"Submission ID\" ORDER BY d.rowid;\n"
                   "DROP TABLE dl;\nCOMMIT;")
        .arg(shellQuoted(work(QStringLiteral("MyEBirdData.csv"))).replace(QLatin1Char('\''), QLatin1Char('"')));
return ShellStep{prologue, sql};
}
;
rows << import;
return rows;
}

} // namespace bench
