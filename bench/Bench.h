#pragma once

#include "Processes.h"

#include <QList>
#include <QString>

#include <functional>
#include <limits>

// The benchmark's frame: each row of the table times one operation of the program against the least
// work that gives the same result, and says whether the ratio meets its target. A new row is one
// of the structs below with a few lambdas.
namespace bench {

struct Settings {
    int runs = 7;                                        // timed runs of each row; the medians are printed
    QString sqlite = QStringLiteral("/usr/bin/sqlite3"); // the shell the program is held against
    QString scratch;                                     // a folder for the shell's scripts
    // Time by the processor time used instead of the wall clock: figures that hold on a busy
    // machine, for work that waits on nothing (not the disk: an insert's sync is not counted).
    bool cpuClock = false;
};

// What the sqlite3 shell does for one operation: `prologue` lines that are not part of the work
// (reopening the file before an open), then the work itself.
struct ShellStep {
    QString prologue;
    QString sql;
};

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// An operation the program does inside this process (with the real windows where it lives in
// one), held against the sqlite3 shell doing the least equivalent work on the same file.
struct InProcessRow {
    QString operation;
    double target = 1;            // the largest ratio program / shell that passes; kNone: the time is only reported
    double limitSeconds = kNone;  // instead of a ratio, the longest time of the program's that passes
    int perRun = 1;               // operations in one timed run, at least; short ones get more
    QString shellSetup;           // run by the shell before the operations, and not timed: opening the file
    std::function<void()> before; // once, before the first operation (not timed)
    std::function<void(int i)> prepare;    // before operation i (not timed)
    std::function<void(int i)> program;    // operation i (timed)
    std::function<void(int i)> finish;     // after operation i (not timed): notes what the shell needs
    std::function<ShellStep(int i)> shell; // the shell's operation i; asked after program(i) ran
    std::function<void()> after;           // once, after the last operation (not timed)
};

// An operation a user waits for as a whole process (start-up), held against another program.
struct ProcessRow {
    QString operation;
    double target = 1;
    ProcessCommand program;
    ProcessCommand reference;
};

// The peak memory of the program doing something, above its peak when it does nothing. Both
// programs are given "--peak-file FILE" and write their peak resident memory there as they end
// (the kernel's figure for a child counts the memory of the process that started it).
struct MemoryRow {
    QString operation;
    double limitMb = 0;
    ProcessCommand program;
    ProcessCommand empty;
};

struct Result {
    QString operation;
    bool memory = false; // figures in MB, not seconds
    double program = kNone;
    double shell = kNone; // the shell's (or the reference program's) median; NaN when there is none
    double ratio = kNone;
    QString target;
    bool pass = false;
    QString note; // what went wrong, when the row could not be measured
};

Result measure(const InProcessRow& row, const Settings& settings);
Result measure(const ProcessRow& row, const Settings& settings);
Result measure(const MemoryRow& row, const Settings& settings);

// The clock of this process's own work: the wall clock, or the processor time of this thread (the
// program's work runs on it).
double clockNow(bool cpu);

double median(QList<double> values);
// "12.3 ms", "45.6 µs", "1.23 s".
QString formatSeconds(double seconds);
// The results as a Markdown table, ready to paste into a note.
QString formatTable(const QList<Result>& results);

// The system's load averages, "1.02 0.87 0.55".
QString loadAverage();

} // namespace bench
