// avilog32-bench [--sites N[,N...]] [--birds M] [--runs R] [--cache DIR] [--reference BIRDS.XXX]
//                [--search TEXT] [--only TEXT] [--sqlite PATH]
//
// Times the operations a user of Avilog32 waits for on large data files, each against the least
// work of the sqlite3 shell for the same result on the same file in the same run, and prints the
// medians, their ratio and the target of each. See README.md in this folder.

#include "Bench.h"
#include "DataFiles.h"
#include "EngineRows.h"
#include "ImportRows.h"
#include "ListRows.h"
#include "MaintenanceRows.h"
#include "ReportRows.h"
#include "Rows.h"
#include "WindowRows.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <exception>

namespace {

// The command line's choices once readOptions has checked them. Unset options keep these defaults:
// one table for 100000 site records with 10 birds each. The cache field stays empty until
// readOptions gives it an absolute path. The rows and settings fields are passed on to the row
// classes and to bench::measure.
struct Options {
    QList<qint64> sites{100000};
    int birds = 10;
    QString cache;
    QString reference;
    QString only; // run only the rows whose operation holds this text
    bench::RowOptions rows;
    bench::Settings settings;
};

void print(const QString& text)
{
    // The output is flushed at once, so each table shows before the next size's long work begins
    // and stays in order with the progress lines written to stderr.
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int fail(const QString& text)
{
    // Every failure returns 2; main returns that as its exit status.
    std::fprintf(stderr, "avilog32-bench: %s\n", text.toUtf8().constData());
    return 2;
}

// Reads the command line; returns an error sentence, empty when all is well.
QString readOptions(const QCommandLineParser& parser, Options& options)
{
    // The executable's folder is the base for the default cache folder and for the first
    // reference-file candidate.
    const QString here = QCoreApplication::applicationDirPath();
    if (parser.isSet("sites")) {
        options.sites.clear();
        // Empty parts are skipped, so "1000,,10000" gives two sizes. A part that is not a number,
        // or is below 6, rejects the whole option. A given --sites replaces the default list
        // instead of adding to it.
        for (const QString& part : parser.value("sites").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 n = part.trimmed().toLongLong(&ok);
            if (!ok || n < 6)
                return QStringLiteral("--sites takes whole numbers from 6 up, separated by commas.");
            options.sites << n;
        }
    }
    // When the option is unset, the value keeps its default and this returns true. When it is set,
    // the parsed number is written even if it fails the check (a text that is not a number reads
    // as 0), but the caller then returns an error anyway.
    auto number = [&](const char* name, int minimum, int& value) {
        if (!parser.isSet(name))
            return true;
        bool ok = false;
        value = parser.value(name).toInt(&ok);
        return ok && value >= minimum;
    };
    if (!number("birds", 1, options.birds))
        return QStringLiteral("--birds takes a whole number from 1 up.");
    if (!number("runs", 1, options.settings.runs))
        return QStringLiteral("--runs takes a whole number from 1 up.");
    // Absolute paths: the probes run as processes of their own, in another working folder.
    options.cache = QFileInfo(parser.isSet("cache") ? parser.value("cache")
                                                    : QDir(here).filePath(QStringLiteral("cache")))
                        .absoluteFilePath();
    // A named reference file is made absolute only. The file's existence is checked further down,
    // not here.
    if (parser.isSet("reference"))
        options.reference = QFileInfo(parser.value("reference")).absoluteFilePath();
    // Without --reference, the first existing candidate wins: ../run/BIRDS.XXX beside the
    // executable, then BIRDS.XXX in the current folder. canonicalFilePath resolves the "..".
    if (options.reference.isEmpty()) {
        // Built beside us by scripts/build.sh: build/bench/ and build/run/.
        for (const QString& candidate : {QDir(here).filePath(QStringLiteral("../run/BIRDS.XXX")),
                                         QDir::current().filePath(QStringLiteral("BIRDS.XXX"))}) {
            if (QFileInfo::exists(candidate)) {
                options.reference = QFileInfo(candidate).canonicalFilePath();
                break;
            }
        }
    }
    // This check also catches a --reference path that does not exist.
    if (options.reference.isEmpty() || !QFileInfo::exists(options.reference))
        return QStringLiteral("No reference file: build it with ./scripts/build.sh or name one with --reference.");
    if (parser.isSet("search"))
        options.rows.searchText = parser.value("search");
    // Only an explicitly empty --search can reach this, since the default text is not empty.
    if (options.rows.searchText.isEmpty())
        return QStringLiteral("--search needs a text.");
    // Unset, this is empty, so wanted() takes every row.
    options.only = parser.value("only");
    // Anything but exactly "wall" or "cpu" is refused. When the option is unset, the clock keeps
    // the Settings default.
    if (parser.isSet("clock")) {
        const QString clock = parser.value("clock");
        if (clock != QStringLiteral("wall") && clock != QStringLiteral("cpu"))
            return QStringLiteral("--clock is wall or cpu.");
        options.settings.cpuClock = clock == QStringLiteral("cpu");
    }
    if (parser.isSet("sqlite"))
        options.settings.sqlite = parser.value("sqlite");
    // isExecutable is also false for a path that does not exist, so a missing shell and an
    // unrunnable one give the same message.
    if (!QFileInfo(options.settings.sqlite).isExecutable())
        return QStringLiteral("No sqlite3 shell at %1 (Debian package sqlite3).").arg(options.settings.sqlite);
    return {};
}

QString sqliteVersion(const QString& shell)
{
    // The result is the first space-separated word of the shell's --version output. If the shell
    // does not start or finish within 5 seconds, the output is empty and so is the version
    // printed.
    QProcess process;
    process.start(shell, {QStringLiteral("--version")});
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

bool wanted(const Options& options, const QString& operation)
{
    // The match is a case-insensitive substring of the row's operation, e.g. --only redraw matches
    // "one redraw (scroll) …". An empty filter takes every row.
    return options.only.isEmpty() || operation.contains(options.only, Qt::CaseInsensitive);
}

// This works for any list whose elements have an operation and a bench::measure overload, such as
// the in-process, process and memory rows. Each row's name goes to stderr as progress before it is
// timed.
template <typename RowList>
void measureRows(const Options& options, const RowList& rows, QList<bench::Result>& results)
{
    for (const auto& row : rows) {
        if (!wanted(options, row.operation))
            continue;
        std::fprintf(stderr, "  %s\n", row.operation.toUtf8().constData());
        results << bench::measure(row, options.settings);
    }
}

// The rows run as whole processes: start-up, and peak memory with the file open.
void measureProcesses(const Options& options, const bench::DataFile& file, QList<bench::Result>& results)
{
    // The probes are separate executables beside this one. They run in the data file's folder with
    // the offscreen platform in their environment. The start-up row compares the program with the
    // minimal Qt program, and the memory row compares the probe opening the file with the probe
    // opening nothing.
    const QString here = QCoreApplication::applicationDirPath();
    const QStringList offscreen{QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const QString probe = QDir(here).filePath(QStringLiteral("avilog32-bench-startup"));
    const QString minimal = QDir(here).filePath(QStringLiteral("avilog32-bench-minimal"));

    bench::ProcessRow startup;
    startup.operation = QStringLiteral("start-up until the windows show (the program; shell column: a minimal Qt "
                                       "Widgets program showing one window)");
    startup.target = 1.3;
    startup.program = {probe, {}, {}, file.folder, offscreen};
    startup.reference = {minimal, {}, {}, file.folder, offscreen};
    measureRows(options, QList<bench::ProcessRow>{startup}, results);

    bench::MemoryRow memory;
    // The figure is sites times birds with English grouping, e.g. 100000 × 10 prints as 1,000,000.
    memory.operation = QStringLiteral("peak memory with the %1-bird file open (shell column: the empty program)")
                           .arg(QLocale(QLocale::English).toString(file.sites * file.birds));
    memory.limitMb = 80;
    memory.program = {probe, {QStringLiteral("--open"), file.path}, {}, file.folder, offscreen};
    memory.empty = {probe, {}, {}, file.folder, offscreen};
    measureRows(options, QList<bench::MemoryRow>{memory}, results);
}

} // namespace

int main(int argc, char* argv[])
{
    // The windows are real but need no screen, like the widget tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable is read when QApplication is built, so it must be set before this
    // line. An explicit QT_QPA_PLATFORM is left alone.
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("avilog32-bench"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Times what a user of Avilog32 waits for, against the least work of the sqlite3 shell on the same file.");
    parser.addHelpOption();
    parser.addOption({"sites",
                      "Site records of the data files, one run of the table each (default 100000); for "
                      "example 1000,10000,100000,1000000.",
                      "N[,N...]"});
    parser.addOption({"birds", "Bird records per site record (default 10).", "M"});
    parser.addOption({"runs", "Timed runs of each row; medians are printed (default 7).", "R"});
    parser.addOption({"cache", "Folder that keeps the data files made (default: cache beside this program).", "DIR"});
    parser.addOption({"reference", "The reference file BIRDS.XXX (default: build/run/BIRDS.XXX).", "FILE"});
    parser.addOption({"search", "Text the bird search looks for (default owl).", "TEXT"});
    parser.addOption({"only", "Run only the rows whose operation holds this text.", "TEXT"});
    parser.addOption({"clock",
                      "wall (default): what a user waits for; cpu: the processor time used, which holds "
                      "on a busy machine.",
                      "wall|cpu"});
    parser.addOption({"sqlite", "The sqlite3 shell (default /usr/bin/sqlite3).", "PATH"});
    // Qt's process() prints the help and exits for --help, and prints an error and exits for an
    // unknown option.
    parser.process(application);

    Options options;
    if (const QString error = readOptions(parser, options); !error.isEmpty())
        return fail(error);
    // The scratch folder is deleted when main returns, including on each fail() path after this
    // line.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("Cannot make a temporary folder."));
    options.settings.scratch = scratch.path();

    // One entry is added per size for each redraw row that ran, so --only can leave this empty.
    QList<std::pair<qint64, bench::Result>> redraws; // for the flatness of the redraw over sizes
    for (qint64 sites : options.sites) {
        bench::DataFile file;
        try {
            file = bench::prepareDataFile(options.cache, options.reference, sites, options.birds);
        } catch (const std::exception& error) {
            return fail(QString::fromUtf8(error.what()));
        }
        const QString started = bench::loadAverage();
        QList<bench::Result> results;
        QList<bench::Result> engineResults;
        // Each row set lives in its own block, so its objects are destroyed before the next set is
        // built. WindowRows' destructor closes the data file and its windows, for instance.
        try {
            {
                bench::WindowRows windows(file, options.rows);
                measureRows(options, windows.rows(), results);
            }
            {
                bench::ReportRows reports(file);
                measureRows(options, reports.rows(), results);
            }
            {
                bench::ListRows listRows(file, options.reference);
                measureRows(options, listRows.rows(), results);
            }
            {
                bench::MaintenanceRows maintenance(file);
                measureRows(options, maintenance.rows(), results);
            }
            {
                bench::ImportRows imports(file, options.reference);
                measureRows(options, imports.rows(), results);
                const bench::MemoryRow memory = imports.memoryRow(
                    QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("avilog32-bench-import")));
                // The import's preparation runs only when its memory row is wanted, so filtering
                // it out skips that work.
                if (wanted(options, memory.operation)) {
                    imports.prepare();
                    measureRows(options, QList<bench::MemoryRow>{memory}, results);
                }
                measureRows(
                    options,
                    imports.exportMemoryRows(
                        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("avilog32-bench-import"))),
                    results);
            }
            // The engine rows go into a list of their own and are printed as a second table under
            // the first.
            measureProcesses(options, file, results);
            bench::EngineRows engineRows(file, options.rows);
            measureRows(options, engineRows.rows(), engineResults);
        } catch (const std::exception& error) {
            // The working copy is removed on the error path as well, before main returns 2.
            bench::removeWorkingCopy(file);
            return fail(QString::fromUtf8(error.what()));
        }
        bench::removeWorkingCopy(file);
        for (const bench::Result& result : results) {
            // Of the window rows, only the unpainted redraw's operation contains "RedrawIndex";
            // the painted one's name does not.
            if (result.operation.contains(QStringLiteral("RedrawIndex")))
                redraws.append({sites, result});
        }

        // The load averages at the start and the end of the size's rows show whether other work on
        // the machine may have disturbed the figures.
        print(QStringLiteral("\n%1 site records x %2 birds; %3 runs a row; %4; sqlite3 %5; %6 cores; load %7 at "
                             "the start, %8 at the end\n\n")
                  .arg(QLocale(QLocale::English).toString(sites))
                  .arg(options.birds)
                  .arg(options.settings.runs)
                  .arg(options.settings.cpuClock ? QStringLiteral("processor time") : QStringLiteral("wall clock"))
                  .arg(sqliteVersion(options.settings.sqlite))
                  .arg(QThread::idealThreadCount())
                  .arg(started, bench::loadAverage()));
        if (!results.isEmpty())
            print(bench::formatTable(results));
        if (!engineResults.isEmpty())
            print(QStringLiteral("\nThe engine alone under the same operations:\n\n")
                  + bench::formatTable(engineResults));
    }

    // The flatness line needs at least two sizes. It compares the slowest program median with the
    // fastest one. For example, 2.0 ms and 2.8 ms give 1.40, which counts as flat, while 3.2 ms
    // would give 1.60, which does not.
    if (redraws.size() > 1) {
        // Flat: the largest file's redraw takes at most half as long again as the smallest file's.
        double least = redraws.front().second.program;
        double most = least;
        QString line = QStringLiteral("\nRedraw by size:");
        for (const auto& [sites, result] : redraws) {
            line += QStringLiteral(" %1 sites %2 (shell %3);")
                        .arg(QLocale(QLocale::English).toString(sites), bench::formatSeconds(result.program),
                             bench::formatSeconds(result.shell));
            least = std::min(least, result.program);
            most = std::max(most, result.program);
        }
        // This drops the ";" left after the last size.
        line.chop(1);
        const bool flat = most / least <= 1.5;
        print(line
              + QStringLiteral("\nslowest / fastest %1: %2\n")
                    .arg(most / least, 0, 'f', 2)
                    .arg(flat ? QStringLiteral("flat (≤ 1.5)") : QStringLiteral("not flat (> 1.5)")));
    }
    // Missed targets do not change the exit status; only option, setup and row failures return 2.
    return 0;
}
