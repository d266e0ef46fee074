// avilog32-refbuild <species-folder> <BIRDS.XXX>
//
// Builds the reference file of species that Avilog32 reads from its program folder, from the
// Aves folder of the species-names-dataset package (JSON data only).

#include "core/data/SpeciesList.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "Usage: avilog32-refbuild <species-folder> <BIRDS.XXX>\n"
                             "Builds the reference file from the Aves folder of species-names-dataset.\n");
        return 2;
    }

    try {
        const species::SpeciesList list = species::readSpeciesFolder(args.at(0));
        species::writeReferenceFile(list.species, args.at(1));
        std::printf("%s: read %d species from %d files, wrote %lld (%d without an English name, %d duplicates "
                    "dropped), %d names cut to %d characters.\n",
                    qPrintable(QDir::toNativeSeparators(args.at(1))), list.read, list.files,
                    static_cast<long long>(list.species.size()), list.skipped, list.duplicates, list.cut,
                    species::kNameSize);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "avilog32-refbuild: %s\n", error.what());
        return 1;
    }
    return 0;
}
