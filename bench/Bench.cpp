#include "Bench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <time.h>

namespace bench {

namespace {

// The least work of a timed run for the program and for the shell, and the most for the program
// (see perRun in measure).
constexpr double kLeastRunSeconds = 0.05;
constexpr double kLeastShellSeconds = 0.03;
constexpr double kLongestRunSeconds = 2;

double processTime(const ProcessRun& run, bool cpu)
{
    return cpu ? run.cpuSeconds : run.seconds;
}

QString ratioTarget(double target)
{
    return std::isnan(target) ? QStringLiteral("—") : QStringLiteral("≤ %1").arg(target);
}

void writeScript(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw std::runtime_error("Cannot write the shell script " + path.toStdString() + ".");
    file.write(text.toUtf8());
}

ProcessRun runChecked(const ProcessCommand& command)
{
    ProcessRun run = runProcess(command);
    if (run.exitCode != 0) {
        throw std::runtime_error(QStringLiteral("%1 ended with code %2: %3")
                                     .arg(QFileInfo(command.program).fileName())
                                     .arg(run.exitCode)
                                     .arg(run.errorOutput.left(300))
                                     .toStdString());
    }
    return run;
}

// Runs the shell once with the setup and operations first .. first + count - 1 of the row, and once
// with the setup alone (and the operations' prologues); returns both times.
std::pair<double, double> shellRun(const InProcessRow& row, const Settings& settings, int first, int count)
{
    QString base = row.shellSetup + QLatin1Char('\n');
    QString work = base;
    for (int i = first; i < first + count; ++i) {
        const ShellStep step = row.shell(i);
        if (!step.prologue.isEmpty()) {
            base += step.prologue + QLatin1Char('\n');
            work += step.prologue + QLatin1Char('\n');
        }
        work += step.sql + QLatin1Char('\n');
    }
    const QString basePath = settings.scratch + QStringLiteral("/base.sql");
    const QString workPath = settings.scratch + QStringLiteral("/work.sql");
    writeScript(basePath, base);
    writeScript(workPath, work);
    const QStringList arguments{QStringLiteral("-bail"), QStringLiteral("-batch")};
    const ProcessRun baseRun = runChecked({settings.sqlite, arguments, basePath, {}, {}});
    const ProcessRun workRun = runChecked({settings.sqlite, arguments, workPath, {}, {}});
    return {processTime(baseRun, settings.cpuClock), processTime(workRun, settings.cpuClock)};
}

// The shell's time for operations first .. first + count - 1, from one pair of runs.
double shellSeconds(const InProcessRow& row, const Settings& settings, int first, int count)
{
    const auto [base, work] = shellRun(row, settings, first, count);
    return work - base;
}

Result failed(Result result, const std::exception& error)
{
    result.note = QString::fromUtf8(error.what());
    return result;
}

} // namespace

double clockNow(bool cpu)
{
    timespec ts{};
    clock_gettime(cpu ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return kNone;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString formatSeconds(double seconds)
{
    if (std::isnan(seconds))
        return QStringLiteral("—");
    const double magnitude = std::abs(seconds);
    if (magnitude < 1e-3)
        return QStringLiteral("%1 µs").arg(seconds * 1e6, 0, 'f', magnitude < 1e-4 ? 1 : 0);
    if (magnitude < 1)
        return QStringLiteral("%1 ms").arg(seconds * 1e3, 0, 'f', magnitude < 1e-2 ? 2 : 1);
    return QStringLiteral("%1 s").arg(seconds, 0, 'f', 2);
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The program's figure is the median over the runs of the mean time of one operation in a run.
//
// The shell's figure comes from whole shell processes, as the shell cannot time a piece of work
// finer than a millisecond: for each run, the shell runs a script with the setup and the run's
// operations, and a script with the setup alone (and the operations' prologues); the median time of
// the second is taken from the median time of the first, and the difference is divided by the
// number of operations. What remains is the shell's own work for the operations: parsing,
// planning, reading the file, writing the rows out.
Result measure(const InProcessRow& row, const Settings& settings)
{
    Result result;
    result.operation = row.operation;
    result.target = std::isnan(row.limitSeconds) ? ratioTarget(row.target)
                                                 : QStringLiteral("≤ %1").arg(formatSeconds(row.limitSeconds));
    try {
        if (row.before)
            row.before();
        // Operations first .. first + count - 1, each prepared and finished untimed; their time.
        auto runOperations = [&](int first, int count) {
            double timed = 0;
            for (int i = first; i < first + count; ++i) {
                if (row.prepare)
                    row.prepare(i);
                const double start = clockNow(settings.cpuClock);
                row.program(i);
                timed += clockNow(settings.cpuClock) - start;
                if (row.finish)
                    row.finish(i);
            }
            return timed;
        };
        // One untimed run first, so the program does not pay for a cold start the user pays once.
        const double warmUp = runOperations(0, row.perRun);
        int next = row.perRun; // the number of the next operation
        // Short operations get more of them a run: at least 50 ms of the program's work, and at least
        // 30 ms of the shell's by a first guess from the untimed run, so that the shell's share stands
        // clear of the noise of starting the shell; but no run of more than two seconds.
        const double programGuess = std::max(warmUp / row.perRun, 1e-7);
        const double shellGuess = std::max(shellSeconds(row, settings, 0, row.perRun) / row.perRun, 1e-6);
        const double wanted = std::max(kLeastRunSeconds / programGuess, kLeastShellSeconds / shellGuess);
        const double longest = std::max<double>(row.perRun, kLongestRunSeconds / programGuess);
        const int perRun = int(std::clamp(std::ceil(wanted), double(row.perRun), std::min(longest, 2000.0)));

        QList<double> program;
        QList<double> shellWork;
        QList<double> shellBase;
        for (int r = 0; r < settings.runs; ++r) {
            const int first = next;
            program.append(runOperations(first, perRun) / perRun);
            next += perRun;

            const auto [base, work] = shellRun(row, settings, first, perRun);
            shellBase.append(base);
            shellWork.append(work);
        }
        if (row.after)
            row.after();

        result.program = median(program);
        result.shell = (median(shellWork) - median(shellBase)) / perRun;
        if (result.shell <= 0) {
            result.note = QStringLiteral("the shell's work was lost in the noise of starting it; run again "
                                         "when the machine is less busy");
            result.shell = kNone;
            return result;
        }
        result.ratio = result.program / result.shell;
        result.pass = std::isnan(row.limitSeconds) ? result.ratio <= row.target : result.program <= row.limitSeconds;
    } catch (const std::exception& error) {
        if (row.after) {
            try {
                row.after();
            } catch (...) {
            }
        }
        return failed(result, error);
    }
    return result;
}

Result measure(const ProcessRow& row, const Settings& settings)
{
    Result result;
    result.operation = row.operation;
    result.target = ratioTarget(row.target);
    try {
        // A first start of each fills the system's caches with the libraries both load.
        runChecked(row.program);
        runChecked(row.reference);
        QList<double> program;
        QList<double> reference;
        for (int r = 0; r < settings.runs; ++r) {
            program.append(processTime(runChecked(row.program), settings.cpuClock));
            reference.append(processTime(runChecked(row.reference), settings.cpuClock));
        }
        result.program = median(program);
        result.shell = median(reference);
        result.ratio = result.program / result.shell;
        result.pass = result.ratio <= row.target;
    } catch (const std::exception& error) {
        return failed(result, error);
    }
    return result;
}

Result measure(const MemoryRow& row, const Settings& settings)
{
    Result result;
    result.operation = row.operation;
    result.memory = true;
    result.target = QStringLiteral("≤ %1 MB above").arg(row.limitMb);
    try {
        const QString peakFile = settings.scratch + QStringLiteral("/peak.txt");
        auto peakOf = [&](ProcessCommand command) {
            QFile::remove(peakFile);
            command.arguments << QStringLiteral("--peak-file") << peakFile;
            runChecked(command);
            QFile file(peakFile);
            bool ok = false;
            const double kilobytes = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toDouble(&ok) : 0;
            if (!ok)
                throw std::runtime_error(command.program.toStdString() + " wrote no peak memory.");
            return kilobytes / 1024;
        };
        QList<double> program;
        QList<double> empty;
        const int runs = std::min(settings.runs, 3); // the peak hardly varies
        for (int r = 0; r < runs; ++r) {
            program.append(peakOf(row.program));
            empty.append(peakOf(row.empty));
        }
        result.program = median(program);
        result.shell = median(empty);
        result.ratio = result.program - result.shell; // MB above the empty program
        result.pass = result.ratio <= row.limitMb;
    } catch (const std::exception& error) {
        return failed(result, error);
    }
    return result;
}

QString formatTable(const QList<Result>& results)
{
    const QStringList header{QStringLiteral("operation"), QStringLiteral("program"), QStringLiteral("shell"),
                             QStringLiteral("ratio"),     QStringLiteral("target"),  QStringLiteral("result")};
    QList<QStringList> lines;
    for (const Result& r : results) {
        QStringList cells{r.operation};
        if (r.memory) {
            cells << QStringLiteral("%1 MB").arg(r.program, 0, 'f', 1)
                  << QStringLiteral("%1 MB (empty)").arg(r.shell, 0, 'f', 1)
                  << (std::isnan(r.ratio) ? QStringLiteral("—") : QStringLiteral("+%1 MB").arg(r.ratio, 0, 'f', 1));
        } else {
            cells << formatSeconds(r.program) << formatSeconds(r.shell)
                  << (std::isnan(r.ratio) ? QStringLiteral("—") : QStringLiteral("%1").arg(r.ratio, 0, 'f', 2));
        }
        cells << r.target;
        if (!r.note.isEmpty())
            cells << QStringLiteral("not measured: ") + r.note;
        else if (r.target == QStringLiteral("—"))
            cells << QStringLiteral("(time only)");
        else
            cells << (r.pass ? QStringLiteral("PASS") : QStringLiteral("over"));
        lines.append(cells);
    }
    QList<qsizetype> widths(header.size(), 0);
    for (const QStringList& cells : QList<QStringList>{header} + lines) {
        for (qsizetype c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], cells[c].size());
    }
    auto format = [&](const QStringList& cells) -> QString {
        QString line = QStringLiteral("|");
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const bool number = c >= 1 && c <= 3;
            line += QLatin1Char(' ') + (number ? cells[c].rightJustified(widths[c]) : cells[c].leftJustified(widths[c]))
                    + QStringLiteral(" |");
        }
        return line + QLatin1Char('\n');
    };
    QString table = format(header);
    QStringList rule;
    for (qsizetype c = 0; c < header.size(); ++c)
        rule << QString(widths[c], QLatin1Char('-'));
    table += format(rule);
    for (const QStringList& cells : lines)
        table += format(cells);
    return table;
}

} // namespace bench
