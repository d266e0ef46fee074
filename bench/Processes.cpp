/*
 * Starts a program as a child process and times it from spawn to exit, as a user waiting for it
 * would. All of the child's arguments, environment and redirections are built before the clock
 * starts, so that preparation is not counted. The child is started with posix_spawn, waited on
 * with wait4, and its wall time, CPU time, exit code and standard error are returned.
 */
#include "Processes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

namespace {

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace

ProcessRun runProcess(const ProcessCommand& command)
{
    // Everything the child needs is built before the clock starts.
    QTemporaryFile errors(QDir::tempPath() + QStringLiteral("/avilog32-bench-XXXXXX.err"));
    // Collects the child's standard error; the QTemporaryFile deletes the file when the function
    // returns.
    if (!errors.open())
        throw std::runtime_error("Cannot make a temporary file for a process's error output.");
    const QByteArray errorPath = QFile::encodeName(errors.fileName());
    const QByteArray inputPath = QFile::encodeName(command.input.isEmpty() ? QStringLiteral("/dev/null")
                                                                           : command.input);

    // posix_spawn does not search PATH, so command.program must be a path to the executable; it
    // also serves as argv[0].
    std::vector<QByteArray> argumentBytes{QFile::encodeName(command.program)};
    for (const QString& argument : command.arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    // The pointers refer into argumentBytes, so that vector must not change after this point.
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> environmentBytes;
    for (char** entry = environ; *entry; ++entry)
        environmentBytes.emplace_back(*entry);
    for (const QString& entry : command.environment) {
        const QByteArray bytes = entry.toLocal8Bit();
        // The name keeps its '=', so that setting PATH removes only "PATH=..." and leaves
        // "PATHEXT=..." in place. An entry without '=' gives an empty prefix, which matches and
        // removes every inherited entry.
        const QByteArray name = bytes.left(bytes.indexOf('=') + 1);
        std::erase_if(environmentBytes, [&](const QByteArray& old) { return old.startsWith(name); });
        environmentBytes.push_back(bytes);
    }
    std::vector<char*> envp;
    for (QByteArray& bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);

    const QByteArray directory = QFile::encodeName(command.workingDirectory);
    // posix_spawn starts the child without copying our memory, so a large benchmark process does
    // not make the programs it times look slower.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // O_TRUNC clears the temporary file; O_CREAT is not needed because the file already exists.
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.constData(), O_WRONLY | O_TRUNC, 0);
    // The _np form is a non-portable extension that glibc and macOS provide.
    if (!directory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.constData());

    const double start = now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("Cannot start " + command.program.toStdString() + ": " + std::strerror(rc));

    int status = 0;
    rusage usage{};
    // Retries when a signal interrupts the wait; the rusage filled in covers the child alone.
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("Lost the process " + command.program.toStdString() + ".");
    }
    ProcessRun run;
    run.seconds = now() - start;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                     + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    // A child ended by a signal reports -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The error file is reopened by name and read from its start, after the child has written and
    // closed it.
    QFile errorFile(errors.fileName());
    if (errorFile.open(QIODevice::ReadOnly))
        run.errorOutput = QString::fromLocal8Bit(errorFile.readAll()).trimmed();
    return run;
}

} // namespace bench
