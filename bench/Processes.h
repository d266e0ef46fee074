#pragma once

#include <QString>
#include <QStringList>

// Runs another program as a process and times it from the moment it is started until it has ended,
// the way a user waits for it.
namespace bench {

struct ProcessRun {
    double seconds = 0;    // wall time from start to end
    double cpuSeconds = 0; // processor time it used, in user and system mode
    int exitCode = -1;     // -1 when the process did not end normally
    QString errorOutput;   // what it wrote to its standard error
};

struct ProcessCommand {
    QString program;
    QStringList arguments;
    QString input;            // a file for its standard input; empty: none
    QString workingDirectory; // empty: ours
    QStringList environment;  // NAME=value entries added to ours
};

// Runs the process to its end. Standard output goes nowhere, so writing it costs the process what
// writing to a file would. Throws std::runtime_error when it cannot be started.
ProcessRun runProcess(const ProcessCommand& command);

} // namespace bench
