// avilog32-datagen [--sites N] [--birds M] [--reference BIRDS.XXX] [--seed S] <out.mdb>
//
// Writes a new data file with N site records of M bird records each, for benchmarks and for trying
// Avilog32 on a large log.

#include "datagen/DataGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace {

bool readNumber(const QCommandLineParser& parser, const QString& option, qint64 minimum, qint64& number)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    number = parser.value(option).toLongLong(&ok);
    if (!ok || number < minimum) {
        std::fprintf(stderr, "avilog32-datagen: --%s needs a whole number from %lld up.\n", qPrintable(option),
                     static_cast<long long>(minimum));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes a new Avilog32 data file full of plausible site and bird records.\n"
        "Bird names come from --reference, else from BIRDS.XXX in the current folder if there is one,\n"
        "else from a short built-in list. The same seed gives the same file.");
    parser.addHelpOption();
    parser.addOption({"sites", "Number of site records (default 100000).", "N"});
    parser.addOption({"birds", "Bird records per site record (default 10).", "M"});
    parser.addOption({"reference", "Reference file to take the species from.", "BIRDS.XXX"});
    parser.addOption({"seed", "Seed of the generator (default 1).", "S"});
    parser.addPositionalArgument("out.mdb", "The data file to create; it must not exist.");
    parser.process(app);
    // QCommandLineParser::showHelp exits the process itself, so a missing or extra file argument
    // ends here with exit code 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    datagen::Options options;
    // The bird count is read into a qint64 so that a value too large for int fails the 100000
    // bound below before it is narrowed to int.
    qint64 birds = options.birdsPerSite;
    // The seed passes through a signed qint64 with a minimum of 0, so only seeds from 0 to the
    // qint64 maximum can be given here, though Options::seed is unsigned.
    qint64 seed = qint64(options.seed);
    if (!readNumber(parser, "sites", 0, options.sites) || !readNumber(parser, "birds", 0, birds)
        || !readNumber(parser, "seed", 0, seed))
        return 2;
    if (birds > 100000) {
        std::fprintf(stderr, "avilog32-datagen: --birds is at most 100000.\n");
        return 2;
    }
    options.birdsPerSite = int(birds);
    options.seed = quint64(seed);
    // An explicit --reference wins, then BIRDS.XXX in the current folder; with neither,
    // referencePath stays empty and the summary below names the built-in list.
    if (parser.isSet("reference"))
        options.referencePath = parser.value("reference");
    else if (QFileInfo::exists("BIRDS.XXX"))
        options.referencePath = "BIRDS.XXX";
    // The total is captured by value; the leading \r redraws one stderr line after each
    // transaction, and the newline printed on success or failure ends it.
    options.progress = [total = options.sites](qint64 written) {
        std::fprintf(stderr, "\r%lld of %lld site records", static_cast<long long>(written),
                     static_cast<long long>(total));
    };

    const QString path = parser.positionalArguments().at(0);
    QElapsedTimer timer;
    // The timing covers the whole call, including creating the file, and the file size is read
    // only after it has been written.
    timer.start();
    try {
        const datagen::Result result = datagen::generateDataFile(path, options);
        std::fprintf(stderr, "\n");
        std::printf("%s: %lld site records, %lld bird records (species from %s, %lld names) in %.1f s; %.1f MB.\n",
                    qPrintable(QDir::toNativeSeparators(path)), static_cast<long long>(result.sites),
                    static_cast<long long>(result.birds),
                    options.referencePath.isEmpty() ? "the built-in list" : qPrintable(options.referencePath),
                    static_cast<long long>(result.species), timer.elapsed() / 1000.0, QFileInfo(path).size() / 1e6);
    } catch (const std::exception& error) {
        // Generation failures exit with 1 and argument errors with 2, so scripts can tell the two
        // apart.
        std::fprintf(stderr, "\navilog32-datagen: %s\n", error.what());
        return 1;
    }
    return 0;
}
