// avilog32-bench-import [--import DATAFILE CSV REFERENCE] [--peak-file FILE]
//                       [--write CSV DATAFILE REFERENCE SITES BIRDS]
//                       [--export DATAFILE CSV] [--export-ebird DATAFILE CSV] [--open DATAFILE]
//
// With --import, imports the eBird download CSV into DATAFILE as the Import Records wizard does
// (ImportRows::importDownload); without it, only starts. With --peak-file it writes its peak
// resident memory (kB) into that file as it ends: the benchmark holds the two against each other
// to show that the import does not hold the file in memory. --write makes the download of SITES
// checklists of BIRDS rows each and an empty data file, as the benchmark does, for profiling the
// import on its own (perf record avilog32-bench-import --import ...). --export writes every record
// of the data file joined to CSV, --export-ebird in eBird's Record Format, and --open only opens
// the file, for the peak memory of the exports against that of the open file.

#include "../ImportRows.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    int code = 0;
    const qsizetype write = arguments.indexOf(QStringLiteral("--write"));
    if (write >= 0 && write + 5 < arguments.size()) {
        try {
            bench::ImportRows::writeDownload(arguments.at(write + 1), arguments.at(write + 3),
                                             arguments.at(write + 4).toLongLong(), arguments.at(write + 5).toInt());
            bench::ImportRows::writeEmptyDataFile(arguments.at(write + 2));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "avilog32-bench-import: %s\n", error.what());
            code = 1;
        }
    }
    const qsizetype at = arguments.indexOf(QStringLiteral("--import"));
    if (at >= 0 && at + 3 < arguments.size()) {
        try {
            bench::ImportRows::importDownload(arguments.at(at + 1), arguments.at(at + 2), arguments.at(at + 3));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "avilog32-bench-import: %s\n", error.what());
            code = 1;
        }
    }
    for (const char* option : {"--export", "--export-ebird", "--open"}) {
        const qsizetype exportAt = arguments.indexOf(QLatin1String(option));
        const int needed = qstrcmp(option, "--open") == 0 ? 1 : 2;
        if (exportAt < 0 || exportAt + needed >= arguments.size())
            continue;
        try {
            const QString dataFile = arguments.at(exportAt + 1);
            if (qstrcmp(option, "--export") == 0)
                bench::ImportRows::exportJoined(dataFile, arguments.at(exportAt + 2));
            else if (qstrcmp(option, "--export-ebird") == 0)
                bench::ImportRows::exportEbird(dataFile, arguments.at(exportAt + 2));
            else
                bench::ImportRows::openOnly(dataFile);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "avilog32-bench-import: %s\n", error.what());
            code = 1;
        }
    }
    const qsizetype peak = arguments.indexOf(QStringLiteral("--peak-file"));
    if (peak >= 0 && peak + 1 < arguments.size()) {
        QFile status(QStringLiteral("/proc/self/status"));
        QFile out(arguments.at(peak + 1));
        if (status.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    out.write(line.mid(6).trimmed().split(' ').value(0) + '\n');
            }
        }
    }
    return code;
}
