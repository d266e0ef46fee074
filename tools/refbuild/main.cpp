// avilog32-refbuild [--lang CODE] [--order taxonomic|alphabetic] [--species FOLDER] <taxonomy.csv> <BIRDS.XXX>
// avilog32-refbuild [--lang CODE] <species-folder> <BIRDS.XXX>
// avilog32-refbuild --languages <species-folder> [<taxonomy.csv>]
//
// Builds the reference file of species that Avilog32 reads from its program folder from the eBird/
// Clements taxonomy (data/eBird_taxonomy_v2025-4.csv): one entry per taxon in taxonomic order, or in
// the names' collation order with --order alphabetic, with the taxonomy's code, category, order and
// family beside the names. Names in a language other than English (--lang) come from the Aves folder
// of the species-names-dataset package (--species; JSON data only), joined by scientific name.
// Given a species folder instead of the taxonomy, it builds the list of that package alone, as
// earlier versions did. --languages lists the languages of the package with the number of entries
// each names, most first.

#include "core/data/SpeciesList.h"
#include "core/data/Taxonomy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

int usage()
{
    std::fprintf(stderr, "Usage: avilog32-refbuild [--lang CODE] [--order taxonomic|alphabetic] [--species FOLDER]\n"
                         "                         <taxonomy.csv> <BIRDS.XXX>\n"
                         "       avilog32-refbuild [--lang CODE] <species-folder> <BIRDS.XXX>\n"
                         "       avilog32-refbuild --languages <species-folder> [<taxonomy.csv>]\n"
                         "Builds the reference file from the eBird taxonomy in taxonomic order (or sorted by name),\n"
                         "with the common names in the language CODE (\"de\", \"ja\", ...; English by default) taken\n"
                         "from the Aves folder of species-names-dataset; or lists the languages of that folder.\n");
    return 2;
}

// Takes "--name VALUE" or "--name=VALUE" out of `args`.
bool takeOption(QStringList& args, int i, const QString& name, QString& value, bool& bad)
{
    if (args.at(i) == name) {
        if (i + 1 >= args.size()) {
            bad = true;
            return true;
        }
        value = args.at(i + 1).trimmed();
        args.remove(i, 2);
        return true;
    }
    if (args.at(i).startsWith(name + QLatin1Char('='))) {
        value = args.at(i).mid(name.size() + 1).trimmed();
        args.remove(i);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString language = species::kEnglish;
    QString order = QStringLiteral("taxonomic");
    QString speciesFolder;
    bool listLanguages = false;
    bool bad = false;
    for (int i = 0; i < args.size() && !bad;) {
        if (takeOption(args, i, QStringLiteral("--lang"), language, bad)
            || takeOption(args, i, QStringLiteral("--order"), order, bad)
            || takeOption(args, i, QStringLiteral("--species"), speciesFolder, bad))
            continue;
        if (args.at(i) == QLatin1String("--languages")) {
            listLanguages = true;
            args.remove(i);
        } else if (args.at(i).startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            ++i;
        }
    }
    if (bad || language.isEmpty() || (order != QLatin1String("taxonomic") && order != QLatin1String("alphabetic")))
        return usage();
    if (listLanguages ? args.isEmpty() || args.size() > 2 : args.size() != 2)
        return usage();

    try {
        species::Dataset dataset;
        QString source = args.at(0);
        if (listLanguages) {
            dataset = args.size() == 2 ? species::readWorldDataset(args.at(1), args.at(0))
                                       : species::readDataset(args.at(0));
        } else if (QFileInfo(source).isDir()) {
            dataset = species::readDataset(source);
        } else {
            dataset = species::readWorldDataset(source, speciesFolder);
        }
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
                         "--languages lists the languages it has%s.\n",
                         qPrintable(language),
                         dataset.taxonomic && speciesFolder.isEmpty() ? " (names in other languages need --species)"
                                                                      : "");
            return 1;
        }
        const species::ListOrder listOrder = order == QLatin1String("alphabetic") ? species::ListOrder::Alphabetic
                                                                                  : species::ListOrder::Taxonomic;
        const species::SpeciesList list = species::buildList(dataset, language, listOrder);
        species::writeReferenceFile(list.species, args.at(1));
        if (dataset.taxonomic) {
            std::printf("%s: read %d taxa of the taxonomy, wrote %lld in \"%s\" in %s order (%d under their English "
                        "name, having none in \"%s\"), left out %d whose name or Latin name is longer than %d "
                        "characters, %d names cut.\n",
                        qPrintable(QDir::toNativeSeparators(args.at(1))), dataset.read,
                        static_cast<long long>(list.species.size()), qPrintable(language), qPrintable(order),
                        list.fallbacks, qPrintable(language), dataset.tooLong, species::kNameSize, list.cut);
        } else {
            std::printf("%s: read %d species from %d files, wrote %lld in \"%s\" (%d under their English name, "
                        "having none in \"%s\"; %d without a name or Latin name, %d duplicates dropped), %d names "
                        "cut to %d characters.\n",
                        qPrintable(QDir::toNativeSeparators(args.at(1))), list.read, list.files,
                        static_cast<long long>(list.species.size()), qPrintable(language), list.fallbacks,
                        qPrintable(language), list.skipped, list.duplicates, list.cut, species::kNameSize);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "avilog32-refbuild: %s\n", error.what());
        return 1;
    }
    return 0;
}
