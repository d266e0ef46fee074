// avilog32-refbuild [--lang CODE] <species-folder> <BIRDS.XXX>
// avilog32-refbuild --languages <species-folder>
//
// Builds the reference file of species that Avilog32 reads from its program folder, from the
// Aves folder of the species-names-dataset package (JSON data only): the common names in one
// language (English unless --lang names another) in its collation order. --languages lists the
// languages of the dataset with the number of species each names, most first.

#include "core/data/SpeciesList.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "Usage: avilog32-refbuild [--lang CODE] <species-folder> <BIRDS.XXX>\n"
                 "       avilog32-refbuild --languages <species-folder>\n"
                 "Builds the reference file from the Aves folder of species-names-dataset, with the common\n"
                 "names in the language CODE (\"de\", \"ja\", ...; English by default), or lists the languages.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString language = species::kEnglish;
    bool listLanguages = false;
    for (int i = 0; i < args.size();) {
        if (args.at(i) == QLatin1String("--lang") && i + 1 < args.size()) {
            language = args.at(i + 1).trimmed();
            args.remove(i, 2);
        } else if (args.at(i).startsWith(QLatin1String("--lang="))) {
            language = args.at(i).mid(7).trimmed();
            args.remove(i);
        } else if (args.at(i) == QLatin1String("--languages")) {
            listLanguages = true;
            args.remove(i);
        } else if (args.at(i).startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            ++i;
        }
    }
    if (language.isEmpty() || args.size() != (listLanguages ? 1 : 2))
        return usage();

    try {
        const species::Dataset dataset = species::readDataset(args.at(0));
        const QList<species::LanguageCount> counts = species::languageCounts(dataset);
        if (listLanguages) {
            for (const species::LanguageCount& count : counts)
                std::printf("%s\t%d\t%s\n", qPrintable(count.code), count.named,
                            qPrintable(species::nativeLanguageName(count.code)));
            return 0;
        }
        const bool known = std::any_of(counts.cbegin(), counts.cend(),
                                       [&language](const species::LanguageCount& c) { return c.code == language; });
        if (!known) {
            std::fprintf(stderr,
                         "avilog32-refbuild: the species data names no species in \"%s\"; "
                         "--languages lists the languages it has.\n",
                         qPrintable(language));
            return 1;
        }
        const species::SpeciesList list = species::buildList(dataset, language);
        species::writeReferenceFile(list.species, args.at(1));
        std::printf("%s: read %d species from %d files, wrote %lld in \"%s\" (%d under their English name, having "
                    "none in \"%s\"; %d without a name or Latin name, %d duplicates dropped), %d names cut to %d "
                    "characters.\n",
                    qPrintable(QDir::toNativeSeparators(args.at(1))), list.read, list.files,
                    static_cast<long long>(list.species.size()), qPrintable(language), list.fallbacks,
                    qPrintable(language), list.skipped, list.duplicates, list.cut, species::kNameSize);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "avilog32-refbuild: %s\n", error.what());
        return 1;
    }
    return 0;
}
