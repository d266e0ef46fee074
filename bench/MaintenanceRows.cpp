/*
 * Builds the timed rows for data file maintenance, each pairing an in-process run with a sqlite3
 * shell script doing comparable work. Every row works on files under a "maintenance" folder beside
 * the data file, which the constructor makes and the destructor removes. Each row's prepare step
 * resets its files before a run, so no run sees what an earlier one left. The shell scripts copy
 * and remove files through the shell's system command, and paths reach them only inside single
 * quotes.
 */
#include "MaintenanceRows.h"

#include "core/data/Schema.h"
#include "core/maintenance/DataFileCopy.h"
#include "core/maintenance/DataFileImport.h"
#include "core/maintenance/Pack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace bench {

namespace {

// Turns a failed check into a std::runtime_error carrying the message.
void require(bool condition, const QString& what)
{
    if (!condition)
        throw std::runtime_error(what.toStdString());
}

// Does nothing when the path is absent, so a first run with no earlier output does not fail.
void removeFile(const QString& path)
{
    if (QFileInfo::exists(path))
        require(QFile::remove(path), QStringLiteral("Cannot remove %1.").arg(path));
}

// The destination is removed first because QFile::copy refuses to overwrite an existing file.
void copyFresh(const QString& from, const QString& to)
{
    removeFile(to);
    require(QFile::copy(from, to), QStringLiteral("Cannot copy %1 to %2.").arg(from, to));
}

// The shell's command that runs a shell command of the system (copying and removing files).
QString shellSystem(const QString& command)
{
    // Whatever follows is passed to the system's command shell, so the command text must already
    // be quoted.
    return QStringLiteral(".shell ") + command;
}

QString shellQuoted(const QString& path)
{
    // The single quotes serve both the system shell and SQL string literals, so a quote inside the
    // path would end the literal early; such paths are refused rather than escaped.
    require(!path.contains(QLatin1Char('\'')), QStringLiteral("The path must not hold a quote: ") + path);
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

} // namespace

// mkpath also succeeds when the folder already exists.
MaintenanceRows::MaintenanceRows(const DataFile& file) : m_file(file)
{
    m_folder = QDir(file.folder).filePath(QStringLiteral("maintenance"));
    require(QDir().mkpath(m_folder), QStringLiteral("Cannot make the folder %1.").arg(m_folder));
}

// Removes every file the rows wrote, including the shell's outputs.
MaintenanceRows::~MaintenanceRows()
{
    QDir(m_folder).removeRecursively();
}

QString MaintenanceRows::work(const QString& name) const
{
    return QDir(m_folder).filePath(name);
}

QList<InProcessRow> MaintenanceRows::rows()
{
    QList<InProcessRow> rows;
    const QString source = m_file.path;

    // Pack works in place, so each pack gets its own copy of the file (copied untimed); the shell
    // compacts the same records into a new file and checks that copy in full, as pack does.
    InProcessRow pack;
    pack.operation = QStringLiteral(
        "pack (compact into PACKED.MDB, full check of the copy, replace; repair only on damage)");
    pack.target = 1.5;
    // Pack replaces its file in place, so every run needs a new copy of the source; the folder is
    // cleared first so nothing from an earlier pack remains beside it.
    pack.prepare = [this, source](int) {
        const QString folder = work(QStringLiteral("pack"));
        QDir(folder).removeRecursively();
        require(QDir().mkpath(folder), QStringLiteral("Cannot make the folder ") + folder);
        copyFresh(source, QDir(folder).filePath(QStringLiteral("DATA.MDB")));
    };
    pack.program = [this](int) {
        const QString path = QDir(work(QStringLiteral("pack"))).filePath(QStringLiteral("DATA.MDB"));
        maintenance::packDataFile(path);
        // A PACKED.MDB still beside the file after packing counts as a failed run.
        require(!QFileInfo::exists(maintenance::packedCopyPath(path)), QStringLiteral("PACKED.MDB was left behind."));
    };
    pack.shellSetup = shellOpenAndReadSchema(source);
    pack.shell = [this](int) {
        const QString into = work(QStringLiteral("shell-packed.mdb"));
        // VACUUM INTO fails when its target already holds a database, so the earlier output is
        // deleted before the statement runs.
        return ShellStep{shellSystem(QStringLiteral("rm -f ") + shellQuoted(into)),
                         QStringLiteral("VACUUM INTO %1;\nATTACH %1 AS packed;\nPRAGMA packed.integrity_check;\n"
                                        "DETACH packed;")
                             .arg(shellQuoted(into))};
    };
    rows << pack;

    // The copy wizard with both boxes checked: the settings and saved queries kept, no records.
    InProcessRow copy;
    copy.operation = QStringLiteral("copy to a new data file, both boxes checked (the copy wizard's work)");
    copy.target = 1.5;
    // Clears the previous output so that the copy wizard's work always starts from a missing
    // destination.
    copy.prepare = [this](int) { removeFile(work(QStringLiteral("COPY.MDB"))); };
    copy.program = [this, source](int) {
        maintenance::copyDataFile(source, work(QStringLiteral("COPY.MDB")), maintenance::CopyChoices{true, true});
    };
    copy.shellSetup = shellOpenAndReadSchema(source);
    copy.shell = [this](int) {
        const QString scratch = work(QStringLiteral("shell-temp.mdb"));
        const QString into = work(QStringLiteral("shell-copy.mdb"));
        return ShellStep{
            shellSystem(QStringLiteral("rm -f %1 %2").arg(shellQuoted(scratch), shellQuoted(into))),
            QStringLiteral("VACUUM INTO %1;\nATTACH %1 AS t;\nDELETE FROM t.BIRDS;\nDELETE FROM t.SITLOG;\n"
                           "DETACH t;")
                .arg(shellQuoted(scratch))};
    };
    rows << copy;

    // The import wizard's work: every site record with its birds into an empty data file, under
    // new keys. The shell adds the same rows with keys moved past the last key of the destination.
    InProcessRow import;
    import.operation = QStringLiteral("import every record into an empty data file (the import wizard's work)");
    import.target = 2;
    import.before = [this] { schema::createDataFile(work(QStringLiteral("empty.mdb")));
};
import.prepare = [this](int) { copyFresh(work(QStringLiteral("empty.mdb")), work(QStringLiteral("IMPORT.MDB")));
};
import.program = [ this, source ](int) {
    // Checks the site count only; the bird count is not compared.
    const engine::ImportCounts added = maintenance::importDataFile(work(QStringLiteral("IMPORT.MDB")), source);
require(added.sites == m_file.sites, QStringLiteral("The import added %1 site records.").arg(added.sites));
}
;
import.shellSetup = QString();
import.shell = [ this, source ](int) { const QString into = work(QStringLiteral("shell-import.mdb"));
// The empty file is copied by the shell before it opens it, so every run imports into a file that
// holds no records yet.
const QString prologue =
    shellSystem(QStringLiteral("cp %1 %2").arg(shellQuoted(work(QStringLiteral("empty.mdb"))), shellQuoted(into)))
    + QLatin1Char('\n') + shellOpenAndReadSchema(into);
// The offset is saved in a temp table before any insert, because the bird insert must use the same
// offset as the site insert and not the larger maximum left by it. For example, with destination
// maximum 40, source site 1 becomes 41 and its birds' LINK 1 also becomes 41; an empty destination
// gives 0, so the keys stay as they are.
const QString sql =
    QStringLiteral("ATTACH %1 AS s;\nBEGIN;\n"
                   "CREATE TEMP TABLE base AS SELECT coalesce(max(RECNO), 0) AS k FROM main.SITLOG;\n"
                   "INSERT INTO main.SITLOG (RECNO, f0, f1, f2, f3, f4, f5, f6, f7, f8) "
                   "SELECT RECNO + (SELECT k FROM base), f0, f1, f2, f3, f4, f5, f6, f7, f8 FROM s.SITLOG "
                   "ORDER BY RECNO;\n"
                   "INSERT INTO main.BIRDS (LINK, f0, f1, f2, f3, f4, f5) "
                   "SELECT LINK + (SELECT k FROM base), f0, f1, f2, f3, f4, f5 FROM s.BIRDS ORDER BY LINK, RECNO;\n"
                   "COMMIT;\nDROP TABLE base;\nDETACH s;")
        .arg(shellQuoted(source));
return ShellStep{prologue, sql};
}
;
rows << import;

return rows;
}

} // namespace bench
