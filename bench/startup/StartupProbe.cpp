// avilog32-bench-startup [--open FILE] [--lock PATH] [--peak-file FILE]
//
// Starts as Avilog32 starts (the single-copy check, the application object, the site window, which
// shows the bird window beside it) in the current folder, and ends as soon as both windows have
// been painted. With --open it then opens FILE as the Open command does once its dialog has named
// the file, and ends when both index panels show their rows: the benchmark reads its peak memory.
// With --peak-file it writes its peak resident memory (kB) into that file as it ends.
// The lock file is the benchmark's own, so a copy of Avilog32 in use does not stop the probe.

#include "ShownWatcher.h"

#include "core/engine/Engine.h"
#include "gui/App.h"
#include "gui/Hourglass.h"
#include "gui/SingleInstance.h"
#include "records/BirdWindow.h"
#include "records/SiteWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

// The peak resident memory of this process since it started this program (VmHWM).
void writePeakMemory(const QString& path)
{
    QFile status(QStringLiteral("/proc/self/status"));
    QFile out(path);
    if (!status.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            out.write(line.mid(6).trimmed().split(' ').value(0) + '\n');
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    auto option = [&](const QString& name) {
        const qsizetype at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    const QString openPath = option(QStringLiteral("--open"));
    QString lockPath = option(QStringLiteral("--lock"));
    if (lockPath.isEmpty())
        lockPath = QDir::current().filePath(QStringLiteral("avilog32-bench.lock"));

    SingleInstance instance(lockPath);
    if (!instance.tryStart()) {
        std::fprintf(stderr, "avilog32-bench-startup: another probe holds %s.\n", qPrintable(lockPath));
        return 3;
    }
    App app;
    QObject::connect(&app, &App::programEnded, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    SiteWindow siteWindow(app);
    int code = 0;
    ShownWatcher watcher({&siteWindow, siteWindow.birdWindow()}, [&] {
        if (!openPath.isEmpty()) {
            try {
                ToggleHourglass();
                app.closeFiles();
                app.DataDb = engine::OpenDatabase(openPath, engine::FileKind::DataFile);
                siteWindow.LoadDataFile(openPath);
                QCoreApplication::processEvents();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "avilog32-bench-startup: %s\n", error.what());
                code = 1;
            }
        }
        QCoreApplication::exit(code);
    });
    siteWindow.show();
    const int result = application.exec();
    const QString peakFile = option(QStringLiteral("--peak-file"));
    if (!peakFile.isEmpty())
        writePeakMemory(peakFile);
    return code ? code : result;
}
