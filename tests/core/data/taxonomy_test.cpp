#include "core/data/LanguageSwitch.h"
#include "core/data/NameMatch.h"
#include "core/data/SpeciesList.h"
#include "core/data/Taxonomy.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Every row of a reference file as text, columns joined by "|", in RECNO order; the header first.
QStringList referenceTable(const QString& path)
{
    const QString name = QUuid::createUuid().toString();
    QStringList rows;
    {
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        sql.setDatabaseName(path);
        EXPECT_TRUE(sql.open());
        QSqlQuery query(QStringLiteral("SELECT * FROM BIRDS ORDER BY RECNO"), sql);
        QStringList header;
        for (int c = 0; c < query.record().count(); ++c)
            header << query.record().fieldName(c);
        rows << header.join('|');
        while (query.next()) {
            QStringList cells;
            for (int c = 1; c < query.record().count(); ++c) // RECNO left off
                cells << query.value(c).toString();
            rows << cells.join('|');
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

QStringList englishNames(const QList<species::Species>& list)
{
    QStringList names;
    for (const species::Species& s : list)
        names << s.english;
    return names;
}

// A small copy of the taxonomy's shape: every category, quoted fields with commas, a byte order mark,
// a hybrid whose name is longer than the field, and the species in taxonomic order (not by name).
const char* const kTaxonomy =
    "\xEF\xBB\xBFTAXON_ORDER,CATEGORY,SPECIES_CODE,TAXON_CONCEPT_ID,PRIMARY_COM_NAME,SCI_NAME,ORDER,FAMILY,"
    "SPECIES_GROUP,REPORT_AS\r\n"
    "2,species,ostric2,avibase-1,Common Ostrich,Struthio camelus,Struthioniformes,Struthionidae (Ostriches),"
    "Ostriches,\r\n"
    "20,species,sobkiw1,avibase-2,Southern Brown Kiwi,Apteryx australis,Apterygiformes,Apterygidae (Kiwis),Kiwis,\r\n"
    "22,issf,sobkiw2,avibase-3,Southern Brown Kiwi (South I.),Apteryx australis australis,Apterygiformes,"
    "Apterygidae (Kiwis),Kiwis,sobkiw1\r\n"
    "24,hybrid,x00001,avibase-4,Southern Brown x North Island Brown Kiwi (hybrid),Apteryx australis x mantelli,"
    "Apterygiformes,Apterygidae (Kiwis),Kiwis,\r\n"
    "25,spuh,kiwi1,avibase-5,kiwi sp.,Apteryx sp.,Apterygiformes,Apterygidae (Kiwis),Kiwis,\r\n"
    "300,species,mallar3,avibase-6,Mallard,Anas platyrhynchos,Anseriformes,\"Anatidae (Ducks, Geese, and "
    "Waterfowl)\",Waterfowl,\r\n"
    "301,domestic,mallar2,avibase-7,Mallard (Domestic type),Anas platyrhynchos (Domestic type),Anseriformes,"
    "\"Anatidae (Ducks, Geese, and Waterfowl)\",Waterfowl,mallar3\r\n"
    "302,intergrade,mallar4,avibase-8,Mallard x Mexican Duck (intergrade),Anas platyrhynchos x diazi,Anseriformes,"
    "\"Anatidae (Ducks, Geese, and Waterfowl)\",Waterfowl,mallar3\r\n"
    "303,slash,y00001,avibase-9,Mallard/American Black Duck,Anas platyrhynchos/rubripes,Anseriformes,"
    "\"Anatidae (Ducks, Geese, and Waterfowl)\",Waterfowl,\r\n"
    "304,form,brant1,avibase-10,Brant (Gray-bellied),Branta bernicla (Gray-bellied),Anseriformes,"
    "\"Anatidae (Ducks, Geese, and Waterfowl)\",Waterfowl,\r\n"
    "9000,species,amerob,avibase-11,American Robin,Turdus migratorius,Passeriformes,Turdidae (Thrushes and Allies),"
    "Thrushes,\r\n";

class TaxonomyFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_csv = m_dir.filePath(QStringLiteral("taxonomy.csv"));
        writeFile(m_csv, kTaxonomy);
        m_folder = m_dir.filePath(QStringLiteral("Aves"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        // German names for two of the species; the package's Latin name letter case differs; its
        // English names are not used (the taxonomy names the list in English).
        writeFile(m_folder + "/Aves.json", R"json([
  {"scientific_name": "Apteryx australis", "common_names": [{"lang": "de", "name": "Streifenkiwi"},
                                                            {"lang": "en", "name": "Brown Kiwi"}]},
  {"scientific_name": "anas platyrhynchos", "common_names": [{"lang": "de", "name": "Stockente"}]},
  {"scientific_name": "Turdus migratorius", "common_names": [{"lang": "fr", "name": "Merle d'Amérique"}]}
])json");
    }

    QTemporaryDir m_dir;
    QString m_csv;
    QString m_folder;
};

TEST_F(TaxonomyFile, BuildsTheListInTaxonomicOrderWithItsColumns)
{
    const species::Dataset dataset = species::readTaxonomy(m_csv);
    EXPECT_EQ(dataset.read, 11);
    EXPECT_EQ(dataset.tooLong, 1); // the hybrid's 50-character name
    const species::SpeciesList list = species::buildList(dataset, species::kEnglish);
    const QString path = m_dir.filePath(QStringLiteral("BIRDS.XXX"));
    species::writeReferenceFile(list.species, path);

    const QStringList expected = {
        "RECNO|ENGLISH|LATIN|CODE|CATEGORY|TAXON_ORDER|REPORT_AS|ORDER|FAMILY",
        "Common Ostrich|Struthio camelus|ostric2|species|2||Struthioniformes|Struthionidae (Ostriches)",
        "Southern Brown Kiwi|Apteryx australis|sobkiw1|species|20||Apterygiformes|Apterygidae (Kiwis)",
        "Southern Brown Kiwi (South I.)|Apteryx australis australis|sobkiw2|issf|22|sobkiw1|Apterygiformes|"
        "Apterygidae (Kiwis)",
        "kiwi sp.|Apteryx sp.|kiwi1|spuh|25||Apterygiformes|Apterygidae (Kiwis)",
        "Mallard|Anas platyrhynchos|mallar3|species|300||Anseriformes|Anatidae (Ducks, Geese, and Waterfowl)",
        "Mallard (Domestic type)|Anas platyrhynchos (Domestic type)|mallar2|domestic|301|mallar3|Anseriformes|"
        "Anatidae (Ducks, Geese, and Waterfowl)",
        "Mallard x Mexican Duck (intergrade)|Anas platyrhynchos x diazi|mallar4|intergrade|302|mallar3|Anseriformes|"
        "Anatidae (Ducks, Geese, and Waterfowl)",
        "Mallard/American Black Duck|Anas platyrhynchos/rubripes|y00001|slash|303||Anseriformes|"
        "Anatidae (Ducks, Geese, and Waterfowl)",
        "Brant (Gray-bellied)|Branta bernicla (Gray-bellied)|brant1|form|304||Anseriformes|"
        "Anatidae (Ducks, Geese, and Waterfowl)",
        "American Robin|Turdus migratorius|amerob|species|9000||Passeriformes|Turdidae (Thrushes and Allies)",
    };
    EXPECT_EQ(referenceTable(path), expected);

    // Read back, the list keeps its taxonomy and is known to be in taxonomic order.
    const QList<species::Species> read = species::readReferenceFile(path);
    EXPECT_EQ(read, list.species);
    EXPECT_EQ(species::orderOf(read), species::ListOrder::Taxonomic);

    // Sorted by name, as lists were before.
    const species::SpeciesList alphabetic = species::buildList(dataset, species::kEnglish,
                                                               species::ListOrder::Alphabetic);
    EXPECT_EQ(englishNames(alphabetic.species).mid(0, 4),
              (QStringList{"American Robin", "Brant (Gray-bellied)", "Common Ostrich", "kiwi sp."}));
    EXPECT_EQ(species::orderOf(alphabetic.species), species::ListOrder::Alphabetic);
}

TEST_F(TaxonomyFile, OtherLanguagesJoinByScientificName)
{
    const species::Dataset dataset = species::readWorldDataset(m_csv, m_folder);
    struct Case {
        const char* language;
        species::ListOrder order;
        QStringList names;
        int fallbacks;
    };
    const Case cases[] = {
        // German: species by their own Latin name, the subspecies group, domestic type and intergrade by
        // the species they are reported as with their qualifier; the spuh, slash, form and the species
        // the package does not name in German keep their English name.
        {"de",
         species::ListOrder::Taxonomic,
         {"Common Ostrich", "Streifenkiwi", "Streifenkiwi (South I.)", "kiwi sp.", "Stockente",
          "Stockente (Domestic type)", "Stockente (intergrade)", "Mallard/American Black Duck", "Brant (Gray-bellied)",
          "American Robin"},
         5},
        {"de",
         species::ListOrder::Alphabetic,
         {"American Robin", "Brant (Gray-bellied)", "Common Ostrich", "kiwi sp.", "Mallard/American Black Duck",
          "Stockente", "Stockente (Domestic type)", "Stockente (intergrade)", "Streifenkiwi",
          "Streifenkiwi (South I.)"},
         5},
        {"fr",
         species::ListOrder::Taxonomic,
         {"Common Ostrich", "Southern Brown Kiwi", "Southern Brown Kiwi (South I.)", "kiwi sp.", "Mallard",
          "Mallard (Domestic type)", "Mallard x Mexican Duck (intergrade)", "Mallard/American Black Duck",
          "Brant (Gray-bellied)", "Merle d'Amérique"},
         9},
        // English names are the taxonomy's, never the package's "Brown Kiwi".
        {"en",
         species::ListOrder::Taxonomic,
         {"Common Ostrich", "Southern Brown Kiwi", "Southern Brown Kiwi (South I.)", "kiwi sp.", "Mallard",
          "Mallard (Domestic type)", "Mallard x Mexican Duck (intergrade)", "Mallard/American Black Duck",
          "Brant (Gray-bellied)", "American Robin"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const species::SpeciesList list = species::buildList(dataset, c.language, c.order);
        EXPECT_EQ(englishNames(list.species), c.names);
        EXPECT_EQ(list.fallbacks, c.fallbacks);
    }
    // The languages, counted over the world list.
    const QList<species::LanguageCount> counts = species::languageCounts(dataset);
    ASSERT_EQ(counts.size(), 3);
    EXPECT_EQ(counts[0].code, "en");
    EXPECT_EQ(counts[1].code, "de");
    EXPECT_EQ(counts[1].named, 5);
}

TEST_F(TaxonomyFile, SwitchingLanguageKeepsTheOrderOfTheListInUse)
{
    const species::Dataset dataset = species::readWorldDataset(m_csv, m_folder);
    // A taxonomic English list with one entry renamed and one added by the user.
    QList<species::Species> current = species::buildList(dataset, species::kEnglish).species;
    current[0].english = "Ostrich";
    current.append({"Dodo", "Raphus cucullatus", {}});
    EXPECT_EQ(species::languageOf(dataset, current), species::kEnglish);

    const species::LanguageSwitch german = species::switchLanguage(dataset, current, "de");
    const QStringList names = englishNames(german.species);
    EXPECT_EQ(names.first(), "Ostrich"); // English in both: the rename carries over, in its place
    EXPECT_EQ(names.at(1), "Streifenkiwi");
    EXPECT_EQ(names.last(), "Dodo"); // the user's own entry, without a place in the order, last
    EXPECT_EQ(german.species.at(1).taxon.code, "sobkiw1");

    // The same list sorted by name stays sorted by name.
    QList<species::Species> sorted = current;
    species::sortList(sorted, species::ListOrder::Alphabetic, species::kEnglish);
    const species::LanguageSwitch germanSorted = species::switchLanguage(dataset, sorted, "de");
    EXPECT_EQ(species::orderOf(germanSorted.species), species::ListOrder::Alphabetic);
    EXPECT_EQ(englishNames(germanSorted.species).first(), "American Robin");
}

TEST_F(TaxonomyFile, AListWithOnlyNamesReadsAsBefore)
{
    // A reference file of an earlier version, or one other tools wrote: only RECNO, ENGLISH and LATIN.
    const QString path = m_dir.filePath(QStringLiteral("OLD.XXX"));
    {
        auto db = engine::CreateDatabase(path, engine::FileKind::ReferenceFile);
        db->Execute("CREATE TABLE BIRDS (RECNO INTEGER PRIMARY KEY AUTOINCREMENT, ENGLISH TEXT, LATIN TEXT)");
        db->Execute("INSERT INTO BIRDS (ENGLISH, LATIN) VALUES ('Osprey', 'Pandion haliaetus')");
        db->Execute("INSERT INTO BIRDS (ENGLISH, LATIN) VALUES ('Barn Owl', 'Tyto alba')");
        db->Close();
    }
    const QList<species::Species> rows = species::readReferenceFile(path);
    EXPECT_EQ(rows, (QList<species::Species>{{"Osprey", "Pandion haliaetus", {}}, {"Barn Owl", "Tyto alba", {}}}));
    EXPECT_EQ(species::orderOf(rows), species::ListOrder::Alphabetic);
}

TEST(TaxonomyFaults, NamedWithTheirFileAndLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* content;
        const char* says;
    };
    const Case cases[] = {
        {"TAXON_ORDER,CATEGORY,SPECIES_CODE,PRIMARY_COM_NAME,SCI_NAME,ORDER,FAMILY\n", "no column REPORT_AS"},
        {"TAXON_ORDER,CATEGORY,SPECIES_CODE,PRIMARY_COM_NAME,SCI_NAME,ORDER,FAMILY,REPORT_AS\n"
         "2,species,ostric2,Common Ostrich,Struthio camelus,Struthioniformes,Struthionidae,\n"
         "x,species,ostric3,Somali Ostrich,Struthio molybdophanes,Struthioniformes,Struthionidae,\n",
         "Line 3"},
        {"", "is empty"},
    };
    const QString path = dir.filePath("t.csv");
    for (const Case& c : cases) {
        writeFile(path, c.content);
        try {
            species::readTaxonomy(path);
            ADD_FAILURE() << "no error for " << c.says;
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(c.says))) << error.what();
        }
    }
    EXPECT_THROW(species::readTaxonomy(dir.filePath("missing.csv")), std::runtime_error);
}

// The project's own taxonomy file: the whole list as the program gets it.
TEST(RealTaxonomy, BuildsTheWorldList)
{
    const species::Dataset dataset = species::readTaxonomy(QStringLiteral(AVILOG_TAXONOMY_FILE));
    EXPECT_EQ(dataset.read, 17891);
    const species::SpeciesList list = species::buildList(dataset, species::kEnglish);
    ASSERT_FALSE(list.species.isEmpty());
    EXPECT_EQ(list.species.first().english, "Common Ostrich");
    EXPECT_EQ(list.cut, 0); // every name that is kept fits
    EXPECT_EQ(list.species.size() + dataset.tooLong, 17891);
    QHash<QString, int> categories;
    int last = 0;
    for (const species::Species& s : list.species) {
        ++categories[s.taxon.category];
        ASSERT_GT(s.taxon.taxonOrder, last) << s.english.toStdString();
        last = s.taxon.taxonOrder;
        ASSERT_LE(s.english.toUcs4().size(), species::kNameSize);
        ASSERT_LE(s.latin.toUcs4().size(), species::kNameSize);
    }
    EXPECT_EQ(categories.value("species"), 11167); // every species
    for (const char* category : {"issf", "spuh", "slash", "hybrid", "form", "intergrade", "domestic"})
        EXPECT_GT(categories.value(category), 0) << category;
    for (const char* latin : {"Cacatua galerita", "Thinornis dubius", "Platalea flavipes", "Turdus migratorius"}) {
        EXPECT_TRUE(std::any_of(list.species.cbegin(), list.species.cend(), [latin](const species::Species& s) {
            return s.latin == QLatin1String(latin);
        })) << latin;
    }
}

// Every taxon of the taxonomy, named as eBird's downloads name it, matches the list by its scientific
// name without asking: the entry itself, or for a subspecies group left out for its long name, its
// species by the binomial. Only the spuhs, slashes, hybrids, intergrades and undescribed forms left
// out for their long names are not on it, and go to the user.
TEST(RealTaxonomy, EveryTaxonOfADownloadMatches)
{
    const species::Dataset all = species::readTaxonomy(QStringLiteral(AVILOG_TAXONOMY_FILE));
    const species::SpeciesMatcher matcher(species::buildList(all, species::kEnglish).species);
    QFile file(QStringLiteral(AVILOG_TAXONOMY_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int byEntry = 0;
    int byBinomial = 0;
    QStringList unmatched;
    for (const QString& line : lines.mid(1)) {
        // The names stand before the first quoted field, so a plain split reads them.
        const QStringList cells = line.split(QLatin1Char(','));
        ASSERT_GE(cells.size(), 6) << line.toStdString();
        const QString category = cells[1];
        const QString english = cells[4];
        const QString latin = cells[5];
        const species::NameMatch m = matcher.match(english, latin);
        if (m.kind == species::MatchKind::Latin && m.species.latin == latin)
            ++byEntry;
        else if (m.kind == species::MatchKind::Latin)
            ++byBinomial;
        else
            unmatched << category;
    }
    EXPECT_EQ(byEntry, 17891 - all.tooLong);
    EXPECT_GT(byBinomial, 0);
    for (const QString& category : unmatched)
        EXPECT_TRUE(QStringList({"hybrid", "slash", "spuh", "intergrade", "form"}).contains(category))
            << category.toStdString();
    EXPECT_LT(unmatched.size(), all.tooLong);
}

} // namespace
