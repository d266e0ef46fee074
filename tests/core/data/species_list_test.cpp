/*
 * Tests building the bird reference list from a folder of per-genus JSON files. It covers reading
 * species entries, cleaning and fitting common names, sorting per language, writing them into the
 * BIRDS table of a reference file and switching an edited list between languages.
 * readSpeciesFolder yields the English list directly. readDataset keeps all languages, so
 * buildList can produce one list per language, with English names standing in where a language has
 * none. The writers are expected to leave the existing file as it was when the engine refuses a
 * row, and to leave no other file beside it. Rows are read back with a separate read-only SQLite
 * connection in RECNO order, so stored order is checked as well as content.
 */
#include "core/data/LanguageSwitch.h"
#include "core/data/SpeciesList.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // An ASSERT here returns only from writeFile, so the calling test carries on after a failed
    // write.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// The rows of a reference file in RECNO order, read with plain SQL.
QList<species::Species> referenceRows(const QString& path)
{
    const QString name = QUuid::createUuid().toString();
    QList<species::Species> rows;
    {
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        sql.setDatabaseName(path);
        // Opened read-only, so reading a file back cannot change it.
        sql.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(sql.open());
        QSqlQuery query(QStringLiteral("SELECT ENGLISH, LATIN FROM BIRDS ORDER BY RECNO"), sql);
        while (query.next())
            rows.append({query.value(0).toString(), query.value(1).toString()});
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// A small Aves folder: four genus files and one file that is not JSON data.
class SpeciesFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("Aves"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        // cooperii lists a German name before two English ones, and the first English name is the
        // one expected. nisus has markup and extra blanks. gentilis has only a French name, so it
        // is left out of the English list.
        writeFile(m_folder + "/Accipiter.json", R"json([
  {"scientific_name": "Accipiter cooperii",
   "common_names": [{"lang": "de", "name": "Rundschwanzsperber"},
                    {"lang": "en", "name": "Cooper's Hawk"},
                    {"lang": "en", "name": "Cooper Hawk"}]},
  {"scientific_name": "Accipiter nisus",
   "common_names": [{"lang": "en", "name": "  Eurasian  <small>Sparrowhawk</small> "}]},
  {"scientific_name": "Accipiter gentilis",
   "common_names": [{"lang": "fr", "name": "Autour des palombes"}]}
])json");
        // A name with non-ASCII letters kept intact, a name that is empty once its markup is
        // removed, an entry with no names, and a lowercase name that must sort without regard to
        // case.
        writeFile(m_folder + "/Zosterops.json", R"json([
  {"scientific_name": "Zosterops feae", "common_names": [{"lang": "en", "name": "São Tomé white-eye"}]},
  {"scientific_name": "Zosterops empty", "common_names": [{"lang": "en", "name": "<small></small>"}]},
  {"scientific_name": "Zosterops none", "common_names": []},
  {"scientific_name": "Zosterops japonicus", "common_names": [{"lang": "en", "name": "warbling white-eye"}]}
])json");
        // A second entry for Accipiter cooperii with a lowercase name, expected to count as the
        // one duplicate. The parenthesised long name is cut to 40 characters.
        writeFile(m_folder + "/Aegithalos.json", R"json([
  {"scientific_name": "Aegithalos caudatus",
   "common_names": [{"lang": "en", "name": "Long-tailed Tit (Silver-throated tit; Silver-throated dasher)"}]},
  {"scientific_name": "Accipiter cooperii", "common_names": [{"lang": "en", "name": "cooper's hawk"}]},
  {"scientific_name": "Accipiter bicolor", "common_names": [{"lang": "en", "name": "Bicolored Hawk"}]}
])json");
        // Two species with the same English name, both expected in the list, so equal names alone
        // do not make a duplicate.
        writeFile(m_folder + "/Drepanis.json", R"json([
  {"scientific_name": "Drepanis coccinea", "common_names": [{"lang": "en", "name": "ʻIʻiwi"}]},
  {"scientific_name": "Vestiaria coccinea", "common_names": [{"lang": "en", "name": "ʻIʻiwi"}]}
])json");
        // A file that is not JSON and must be ignored, which is why the file count is 4, not 5.
        writeFile(m_folder + "/README.md", "not species data");
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(SpeciesFolder, ReadsEnglishSpeciesSortedOnceEach)
{
    const species::SpeciesList list = species::readSpeciesFolder(m_folder);

    const QList<species::Species> expected = {
        {"Bicolored Hawk", "Accipiter bicolor"},
        {"Cooper's Hawk", "Accipiter cooperii"},     // the first English name; the later "cooper's hawk" dropped
        {"Eurasian Sparrowhawk", "Accipiter nisus"}, // markup and extra blanks removed
        {"ʻIʻiwi", "Drepanis coccinea"},             // among the I's; same name, different species: both kept
        {"ʻIʻiwi", "Vestiaria coccinea"},
        {"Long-tailed Tit (Silver-throated tit; Si", "Aegithalos caudatus"}, // cut to 40 characters
        {"São Tomé white-eye", "Zosterops feae"},
        {"warbling white-eye", "Zosterops japonicus"}, // letter case does not decide the order
    };
    EXPECT_EQ(list.species, expected);
    EXPECT_EQ(list.files, 4);
    // 12 entries read = 3 + 4 + 3 + 2. The 3 skipped are gentilis, Zosterops empty and Zosterops
    // none. One duplicate and one cut leave 12 - 3 - 1 = 8 species.
    EXPECT_EQ(list.read, 12);
    EXPECT_EQ(list.skipped, 3);
    EXPECT_EQ(list.duplicates, 1);
    EXPECT_EQ(list.cut, 1);
}

TEST_F(SpeciesFolder, WritesTheReferenceFileOverTheOldOne)
{
    const QString destination = m_dir.filePath(QStringLiteral("BIRDS.XXX"));
    // An existing file at the destination that is not a database must be replaced, not opened or
    // rejected.
    writeFile(destination, "an older reference file");

    const species::SpeciesList list = species::readSpeciesFolder(m_folder);
    species::writeReferenceFile(list.species, destination);

    EXPECT_EQ(referenceRows(destination), list.species);
    auto db = engine::OpenDatabase(destination, engine::FileKind::ReferenceFile); // the program accepts it
    // Closed at once; only that the open succeeds matters.
    db->Close();
    // QDir::Hidden includes dot files, so a hidden temporary left behind would also be caught.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"BIRDS.XXX"})
        << "no temporary file is left beside it";
}

TEST_F(SpeciesFolder, FailedWriteKeepsTheOldFile)
{
    const QString destination = m_dir.filePath(QStringLiteral("BIRDS.XXX"));
    // The good file that the failed write below must leave in place.
    species::writeReferenceFile({{"Osprey", "Pandion haliaetus"}}, destination);

    // A name longer than the field makes the engine refuse the insert half way through.
    const QList<species::Species> bad = {{"Barn Owl", "Tyto alba"}, {QString(41, 'x'), "Tyto nimis"}};
    // The first row fits and the second has 41 characters. The test requires the destination to
    // keep only the Osprey row, with no other file left in the folder.
    EXPECT_THROW(species::writeReferenceFile(bad, destination), engine::EngineError);

    EXPECT_EQ(referenceRows(destination), (QList<species::Species>{{"Osprey", "Pandion haliaetus"}}));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"BIRDS.XXX"});

    // A destination in a folder that does not exist fails with std::runtime_error, even for an
    // empty list.
    EXPECT_THROW(species::writeReferenceFile({}, m_dir.filePath("missing/BIRDS.XXX")), std::runtime_error);
}

TEST_F(SpeciesFolder, RefusesFoldersWithoutSpeciesData)
{
    struct Case {
        const char* what;
        QString folder;
        QByteArray json; // written to the folder as Bad.json when not empty
    };
    // The error text must name the folder in each case, and must also name Bad.json where that
    // file was written.
    const Case cases[] = {
        {"missing folder", m_dir.filePath("nowhere"), {}},
        {"no JSON files", m_dir.filePath("empty"), {}},
        {"broken JSON", m_dir.filePath("broken"), R"json([{"scientific_name": "Tyto alba",)json"},
        {"not a list", m_dir.filePath("object"), R"json({"scientific_name": "Tyto alba"})json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every folder except the missing one is created, so "no JSON files" is an existing empty
        // folder.
        if (c.folder != m_dir.filePath("nowhere"))
            QDir().mkpath(c.folder);
        if (!c.json.isEmpty())
            writeFile(c.folder + "/Bad.json", c.json);
        try {
            species::readSpeciesFolder(c.folder);
            // A case that returns without throwing is marked failed, and the loop goes on to the
            // next case.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            const QString text = QString::fromUtf8(error.what());
            EXPECT_TRUE(text.contains(QFileInfo(c.folder).fileName())) << error.what();
            if (!c.json.isEmpty()) {
                EXPECT_TRUE(text.contains("Bad.json")) << error.what();
            }
        }
    }
}

TEST(SpeciesNames, CleanAndFit)
{
    // Expected: tags, an unclosed comment opener, wiki link brackets, doubled apostrophes and a
    // trailing comma are removed, and blanks are trimmed, leaving an empty string when only markup
    // was there.
    EXPECT_EQ(species::cleanName(" Great <i>Tit</i>\t"), "Great Tit");
    EXPECT_EQ(species::cleanName("Zakak Abjad <!--"), "Zakak Abjad");
    EXPECT_EQ(species::cleanName("<b></b> "), "");
    EXPECT_EQ(species::cleanName("[[:en:Japanese Wagtail"), "Japanese Wagtail");
    EXPECT_EQ(species::cleanName("Marquesan Ground-Dove]]"), "Marquesan Ground-Dove");
    EXPECT_EQ(species::cleanName("White-winged Crossbill (''leucoptera'')"), "White-winged Crossbill (leucoptera)");
    EXPECT_EQ(species::cleanName("Böhm's Spinetail,"), "Böhm's Spinetail");
    EXPECT_EQ(species::cleanName("'Alala"), "'Alala") << "a single apostrophe is part of the name";

    // cut starts true, so the exact fit has to set it false.
    bool cut = true;
    const QString exact(40, 'a');
    EXPECT_EQ(species::fitName(exact, &cut), exact);
    EXPECT_FALSE(cut);
    // Characters outside the 16-bit range count once and are never split.
    const QString wide = QString(39, 'a') + QString::fromUtf8("🦉🦉");
    // 39 letters and two owls are 41 code points, though each owl takes two UTF-16 units. Only the
    // second owl goes, leaving 40.
    EXPECT_EQ(species::fitName(wide, &cut), QString(39, 'a') + QString::fromUtf8("🦉"));
    EXPECT_TRUE(cut);
    // A cut that ends on a blank leaves no trailing blank.
    EXPECT_EQ(species::fitName(QString(39, 'a') + " bc", &cut), QString(39, 'a'));
}

// The real list, when the test runner points AVILOG_TEST_SPECIES at the package's Aves folder.
TEST(RealSpeciesList, BuildsTheReferenceFile)
{
    const QString folder = qEnvironmentVariable("AVILOG_TEST_SPECIES");
    // Skipped unless the environment variable names an existing folder, so the suite also runs
    // without the full data set.
    if (folder.isEmpty() || !QDir(folder).exists())
        GTEST_SKIP() << "AVILOG_TEST_SPECIES does not name the species folder";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString destination = dir.filePath(QStringLiteral("BIRDS.XXX"));
    const species::SpeciesList list = species::readSpeciesFolder(folder);
    species::writeReferenceFile(list.species, destination);

    const QList<species::Species> rows = referenceRows(destination);
    const species::SpeciesOrder order;
    // More than 5000 rows and at least one cut name show the full data was read.
    EXPECT_GT(rows.size(), 5000);
    EXPECT_EQ(rows.size(), list.species.size());
    EXPECT_GT(list.cut, 0) << "the data has names longer than the field";
    // Neighbouring rows must never be out of order under a default-constructed SpeciesOrder.
    for (qsizetype i = 1; i < rows.size(); ++i)
        ASSERT_FALSE(order(rows[i], rows[i - 1])) << "row " << i << " out of order";
    for (const auto& row : rows) {
        // toUcs4 counts code points, which is how fitName counts against kNameSize.
        ASSERT_LE(row.english.toUcs4().size(), species::kNameSize);
        ASSERT_FALSE(row.english.isEmpty());
        for (const char* markup : {"<", "[[", "]]", "''"})
            EXPECT_FALSE(row.english.contains(QLatin1String(markup))) << row.english.toStdString();
    }

    struct Known {
        const char* english;
        const char* latin;
    };
    const Known known[] = {
        {"Cooper's Hawk", "Accipiter cooperii"},
        {"São Tomé Shorttail", "Motacilla bocagii"}, // UTF-8 names stay intact
        {"Brünnich's Guillemot", "Uria lomvia"},
    };
    for (const Known& k : known) {
        const species::Species wanted{QString::fromUtf8(k.english), QString::fromUtf8(k.latin)};
        EXPECT_TRUE(rows.contains(wanted)) << k.english;
    }
}

} // namespace

namespace {

// An Aves folder in three languages (en, de, es) and one more (fr): species without a name in a
// language, one without an English name, a species listed twice, a name longer than the field and
// one of exactly its width.
class LanguageFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("Aves"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        // cooperii has no Spanish name, so the Spanish list shows its English name.
        writeFile(m_folder + "/Accipiter.json", R"json([
  {"scientific_name": "Accipiter gentilis", "common_names": [
     {"lang": "en", "name": "Northern Goshawk"}, {"lang": "de", "name": "Habicht"}, {"lang": "es", "name": "Azor común"}]},
  {"scientific_name": "Accipiter cooperii", "common_names": [
     {"lang": "de", "name": "Rundschwanzsperber"}, {"lang": "en", "name": "Cooper's Hawk"}]}
])json");
        writeFile(m_folder + "/Anas.json", R"json([
  {"scientific_name": "Anas platyrhynchos", "common_names": [
     {"lang": "en", "name": "Mallard"}, {"lang": "de", "name": "Stockente"}, {"lang": "es", "name": "Ánade azulón"}]}
])json");
        // Spanish names starting with Ñ, which must sort after N.
        writeFile(m_folder + "/Rhea.json", R"json([
  {"scientific_name": "Rhea americana", "common_names": [
     {"lang": "en", "name": "Greater Rhea"}, {"lang": "de", "name": "Nandu"}, {"lang": "es", "name": "Ñandú común"}]},
  {"scientific_name": "Rhea pennata", "common_names": [
     {"lang": "en", "name": "Lesser Rhea"}, {"lang": "de", "name": "Darwin-Nandu"}, {"lang": "es", "name": "Ñandú petiso"}]}
])json");
        // Two species that share one English name and have no other language.
        writeFile(m_folder + "/Drepanis.json", R"json([
  {"scientific_name": "Drepanis coccinea", "common_names": [{"lang": "en", "name": "ʻIʻiwi"}]},
  {"scientific_name": "Vestiaria coccinea", "common_names": [{"lang": "en", "name": "ʻIʻiwi"}]}
])json");
        // Cinnyris has a German name over 40 characters, and Abeillia a Spanish name of exactly
        // 40. Abeillia has no German name, Apteryx no English one and Zosterops only French. Anas
        // appears again with lowercase English and German names but no Spanish one.
        writeFile(m_folder + "/Others.json", R"json([
  {"scientific_name": "Aegithalos caudatus", "common_names": [
     {"lang": "en", "name": "Long-tailed Tit"}, {"lang": "de", "name": "Schwanzmeise"}, {"lang": "es", "name": "Mito común"}]},
  {"scientific_name": "Cinnyris orientalis", "common_names": [
     {"lang": "en", "name": "Eastern Long-tailed Sunbird"},
     {"lang": "de", "name": "Östlicher Langschwanz-Schwarzkopfnektarvogel"}, {"lang": "es", "name": "Nectarina colilarga"}]},
  {"scientific_name": "Abeillia abeillei", "common_names": [
     {"lang": "en", "name": "Emerald-chinned Hummingbird"}, {"lang": "es", "name": "Colibrí de garganta esmeralda de Abeillé"}]},
  {"scientific_name": "Apteryx australis", "common_names": [
     {"lang": "es", "name": "Kiwi marrón"}, {"lang": "de", "name": "Streifenkiwi"}]},
  {"scientific_name": "Zosterops gallicus", "common_names": [{"lang": "fr", "name": "Zostérops"}]},
  {"scientific_name": "Anas platyrhynchos", "common_names": [{"lang": "en", "name": "mallard"}, {"lang": "de", "name": "stockente"}]}
])json");
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(LanguageFolder, BuildsEachLanguageInItsOrderWithEnglishStandingIn)
{
    const species::Dataset dataset = species::readDataset(m_folder);
    EXPECT_EQ(dataset.files, 5);
    // 13 entries = 2 + 1 + 2 + 2 + 6 across the five files.
    EXPECT_EQ(dataset.read, 13);

    struct Case {
        const char* language;
        QList<species::Species> rows; // in stored order
        int fallbacks;
        int skipped;
        int duplicates;
        int cut;
    };
    // en: 13 - 2 skipped (Apteryx, Zosterops) - 1 duplicate = 10 rows. de: 3 fallbacks (Abeillia,
    // Drepanis, Vestiaria), with only Zosterops skipped, 11 rows. es: 3 fallbacks (cooperii,
    // Drepanis, Vestiaria) and 2 skipped: Zosterops and the second Anas entry, which counts as
    // skipped rather than as a duplicate.
    const Case cases[] = {
        {"en",
         {{"Cooper's Hawk", "Accipiter cooperii"},
          {"Eastern Long-tailed Sunbird", "Cinnyris orientalis"},
          {"Emerald-chinned Hummingbird", "Abeillia abeillei"},
          {"Greater Rhea", "Rhea americana"},
          {"ʻIʻiwi", "Drepanis coccinea"}, // among the I's, not after Z
          {"ʻIʻiwi", "Vestiaria coccinea"},
          {"Lesser Rhea", "Rhea pennata"},
          {"Long-tailed Tit", "Aegithalos caudatus"},
          {"Mallard", "Anas platyrhynchos"}, // "mallard" of the second entry dropped
          {"Northern Goshawk", "Accipiter gentilis"}},
         0,
         2,
         1,
         0},
        {"de",
         {{"Darwin-Nandu", "Rhea pennata"},
          {"Emerald-chinned Hummingbird", "Abeillia abeillei"}, // no German name: the English one
          {"Habicht", "Accipiter gentilis"},
          {"ʻIʻiwi", "Drepanis coccinea"},
          {"ʻIʻiwi", "Vestiaria coccinea"},
          {"Nandu", "Rhea americana"},
          {"Östlicher Langschwanz-Schwarzkopfnektarv", "Cinnyris orientalis"}, // cut to 40; Ö among the O's
          {"Rundschwanzsperber", "Accipiter cooperii"},
          {"Schwanzmeise", "Aegithalos caudatus"},
          {"Stockente", "Anas platyrhynchos"},
          {"Streifenkiwi", "Apteryx australis"}}, // no English name, listed all the same
         3,
         1,
         1,
         1},
        {"es",
         {{"Ánade azulón", "Anas platyrhynchos"}, // not under "mallard" of the entry without a Spanish name
          {"Azor común", "Accipiter gentilis"},
          {"Colibrí de garganta esmeralda de Abeillé", "Abeillia abeillei"}, // 40 characters: whole
          {"Cooper's Hawk", "Accipiter cooperii"},
          {"ʻIʻiwi", "Drepanis coccinea"},
          {"ʻIʻiwi", "Vestiaria coccinea"},
          {"Kiwi marrón", "Apteryx australis"},
          {"Mito común", "Aegithalos caudatus"},
          {"Nectarina colilarga", "Cinnyris orientalis"},
          {"Ñandú común", "Rhea americana"}, // Ñ after N
          {"Ñandú petiso", "Rhea pennata"}},
         3,
         2,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const species::SpeciesList list = species::buildList(dataset, QString::fromLatin1(c.language));
        EXPECT_EQ(list.fallbacks, c.fallbacks);
        EXPECT_EQ(list.skipped, c.skipped);
        EXPECT_EQ(list.duplicates, c.duplicates);
        EXPECT_EQ(list.cut, c.cut);

        // Each language goes to its own file, so the three lists do not overwrite one another.
        const QString destination = m_dir.filePath(QStringLiteral("BIRDS-%1.XXX").arg(QLatin1String(c.language)));
        species::writeReferenceFile(list.species, destination);
        const QList<species::Species> rows = referenceRows(destination);
        EXPECT_EQ(rows, c.rows);
        // Stored in that order, the rows are what "select * from BIRDS" returns.
        EXPECT_EQ(species::readReferenceFile(destination), c.rows);
    }

    // named counts species, not entries: Anas, listed twice with English names, adds one to the
    // 10. The counts come in falling order, and the 8 and 8 tie of de and es is broken by code.
    const QList<species::LanguageCount> counts = species::languageCounts(dataset);
    ASSERT_EQ(counts.size(), 4);
    EXPECT_EQ(counts[0].code, "en");
    EXPECT_EQ(counts[0].named, 10);
    EXPECT_EQ(counts[1].code, "de"); // as many as "es": by code
    EXPECT_EQ(counts[1].named, 8);
    EXPECT_EQ(counts[2].code, "es");
    EXPECT_EQ(counts[2].named, 8);
    EXPECT_EQ(counts[3].code, "fr");
    EXPECT_EQ(counts[3].named, 1);
}

TEST(SpeciesOrder, FollowsTheLanguage)
{
    struct Case {
        const char* language;
        QStringList names; // in the order the language sorts them
    };
    const Case cases[] = {
        {"de", {"Adler", "Äsche", "Azurmeise", "Nandu", "Zaunkönig"}},
        {"sv", {"Adler", "Azurmeise", "Nandu", "Zaunkönig", "Äsche"}},
        {"fi", {"Adler", "Azurmeise", "Nandu", "Zaunkönig", "Äsche"}},
        {"es", {"Ánade", "Azor", "Nutria", "Ñandú", "Oca"}},
        {"en", {"Blackbird", "ʻIʻiwi", "Ibis", "Zebra Dove"}},
        {"ja", {"アオサギ", "カラス", "ガン", "ダチョウ"}},
        {"xx", {"Blackbird", "ʻIʻiwi", "Ibis", "Zebra Dove"}}, // unknown to the locale data: as English
    };
    // Each list goes in reversed and is stable-sorted, so the expected order can only come from
    // the comparator. de files Ä with A, sv and fi put it after Z, and es puts Ñ after N while Á
    // sorts with A.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        QList<species::Species> list;
        for (auto it = c.names.crbegin(); it != c.names.crend(); ++it)
            list.append({*it, QStringLiteral("Latin")});
        std::stable_sort(list.begin(), list.end(), species::SpeciesOrder(QString::fromLatin1(c.language)));
        QStringList sorted;
        for (const species::Species& s : list)
            sorted << s.english;
        EXPECT_EQ(sorted, c.names);
    }
}

TEST_F(LanguageFolder, SwitchCarriesTheUsersEditsOverByLatinName)
{
    const species::Dataset dataset = species::readDataset(m_folder);
    // The English list as the user left it: one species deleted, two renamed (one of them without a
    // German name), one added, and one added that German names already.
    QList<species::Species> current = species::buildList(dataset, "en").species;
    // Five edits: Lesser Rhea deleted, Mallard and the hummingbird renamed, Barn Owl added with a
    // Latin name the data lacks, and Brown Kiwi added for Apteryx, which has no English name but a
    // German one.
    current.removeOne({"Lesser Rhea", "Rhea pennata"});
    current.replace(current.indexOf({"Mallard", "Anas platyrhynchos"}), {"Mallard Duck", "Anas platyrhynchos"});
    current.replace(current.indexOf({"Emerald-chinned Hummingbird", "Abeillia abeillei"}),
                    {"Emerald Hummer", "Abeillia abeillei"});
    current.append(species::Species{"Barn Owl", "Tyto alba"});
    current.append(species::Species{"Brown Kiwi", "Apteryx australis"});
    // Despite the edits, the list is still recognised as English.
    EXPECT_EQ(species::languageOf(dataset, current), "en");

    const species::LanguageSwitch toGerman = species::switchLanguage(dataset, current, "de");
    EXPECT_EQ(toGerman.oldLanguage, "en");
    const QList<species::Species> german = {
        {"Barn Owl", "Tyto alba"},               // added: carried over
        {"Emerald Hummer", "Abeillia abeillei"}, // no German name: the English rename carries over
        {"Habicht", "Accipiter gentilis"},
        {"ʻIʻiwi", "Drepanis coccinea"},
        {"ʻIʻiwi", "Vestiaria coccinea"},
        {"Nandu", "Rhea americana"}, // Rhea pennata deleted: stays deleted
        {"Östlicher Langschwanz-Schwarzkopfnektarv", "Cinnyris orientalis"},
        {"Rundschwanzsperber", "Accipiter cooperii"},
        {"Schwanzmeise", "Aegithalos caudatus"},
        {"Stockente", "Anas platyrhynchos"},   // the English rename does not apply to a German name
        {"Streifenkiwi", "Apteryx australis"}, // the user's "Brown Kiwi" gives way to the German name
    };
    EXPECT_EQ(toGerman.species, german);
    // Of the five edits, three count as carried and two come back as messages.
    EXPECT_EQ(toGerman.carried, 3);
    ASSERT_EQ(toGerman.notCarried.size(), 2) << toGerman.notCarried.join('\n').toStdString();
    // Each message names the old text, the Latin name, the user's text and the new-language name
    // that takes its place.
    EXPECT_TRUE(toGerman.notCarried[0].contains("\"Mallard\" (Anas platyrhynchos) was changed to \"Mallard Duck\""))
        << toGerman.notCarried[0].toStdString();
    EXPECT_TRUE(toGerman.notCarried[0].contains("\"Stockente\""));
    EXPECT_TRUE(toGerman.notCarried[1].contains("\"Brown Kiwi\" (Apteryx australis)"));
    EXPECT_TRUE(toGerman.notCarried[1].contains("\"Streifenkiwi\""));

    // The German list, edited in its turn, back to English: what German edits apply to English
    // names carries over, and the deletion stays.
    QList<species::Species> edited = toGerman.species;
    // The German name Habicht is renamed here. That edit is reported going back, and the English
    // name Northern Goshawk returns.
    edited.replace(edited.indexOf({"Habicht", "Accipiter gentilis"}), {"Hühnerhabicht", "Accipiter gentilis"});
    EXPECT_EQ(species::languageOf(dataset, edited), "de");
    const species::LanguageSwitch back = species::switchLanguage(dataset, edited, "en");
    EXPECT_EQ(back.oldLanguage, "de");
    // The hummingbird rename, the added owl and the deletion of Rhea pennata survive the round
    // trip through German.
    EXPECT_TRUE(back.species.contains(species::Species{"Northern Goshawk", "Accipiter gentilis"}));
    EXPECT_TRUE(back.species.contains(species::Species{"Emerald Hummer", "Abeillia abeillei"}));
    EXPECT_TRUE(back.species.contains(species::Species{"Barn Owl", "Tyto alba"}));
    EXPECT_FALSE(back.species.contains(species::Species{"Lesser Rhea", "Rhea pennata"}));
    EXPECT_EQ(back.notCarried.size(), 1) << back.notCarried.join('\n').toStdString(); // Hühnerhabicht

    // The same language again keeps every edit.
    const species::LanguageSwitch same = species::switchLanguage(dataset, current, "en");
    QList<species::Species> sorted = current;
    std::stable_sort(sorted.begin(), sorted.end(), species::SpeciesOrder("en"));
    EXPECT_EQ(same.species, sorted);
    EXPECT_TRUE(same.notCarried.isEmpty());

    // A list that fits no language: nothing carried over, and that is said.
    const species::LanguageSwitch foreign = species::switchLanguage(
        dataset, {{"Dodo", "Raphus cucullatus"}, {"Moa", "Dinornis robustus"}}, "es");
    EXPECT_TRUE(foreign.oldLanguage.isEmpty());
    EXPECT_EQ(foreign.species, species::buildList(dataset, "es").species);
    EXPECT_EQ(foreign.notCarried.size(), 1);
}

TEST_F(LanguageFolder, ReplacingTheListKeepsTheOldOneAsBackup)
{
    const QString path = m_dir.filePath("BIRDS.XXX");
    const QString backup = m_dir.filePath("BIRDS.BAK");
    species::writeReferenceFile({{"Osprey", "Pandion haliaetus"}}, path);
    writeFile(backup, "an older backup");

    // After the replace, the path holds the new list and the backup holds the previous contents,
    // written over the older backup.
    species::replaceReferenceFile({{"Fischadler", "Pandion haliaetus"}}, path, backup);
    EXPECT_EQ(referenceRows(path), (QList<species::Species>{{"Fischadler", "Pandion haliaetus"}}));
    EXPECT_EQ(referenceRows(backup), (QList<species::Species>{{"Osprey", "Pandion haliaetus"}}));

    // A list the engine refuses leaves the file in use as it was.
    EXPECT_THROW(species::replaceReferenceFile({{QString(41, 'x'), "Pandion"}}, path, backup), engine::EngineError);
    EXPECT_EQ(referenceRows(path), (QList<species::Species>{{"Fischadler", "Pandion haliaetus"}}));
    EXPECT_EQ(referenceRows(backup), (QList<species::Species>{{"Osprey", "Pandion haliaetus"}}));
    EXPECT_EQ(QDir(m_dir.path()).entryList({"BIRDS*"}, QDir::Files | QDir::Hidden),
              (QStringList{"BIRDS.BAK", "BIRDS.XXX"}));
}

} // namespace
