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
        writeFile(m_folder + "/Zosterops.json", R"json([
  {"scientific_name": "Zosterops feae", "common_names": [{"lang": "en", "name": "São Tomé white-eye"}]},
  {"scientific_name": "Zosterops empty", "common_names": [{"lang": "en", "name": "<small></small>"}]},
  {"scientific_name": "Zosterops none", "common_names": []},
  {"scientific_name": "Zosterops japonicus", "common_names": [{"lang": "en", "name": "warbling white-eye"}]}
])json");
        writeFile(m_folder + "/Aegithalos.json", R"json([
  {"scientific_name": "Aegithalos caudatus",
   "common_names": [{"lang": "en", "name": "Long-tailed Tit (Silver-throated tit; Silver-throated dasher)"}]},
  {"scientific_name": "Accipiter cooperii", "common_names": [{"lang": "en", "name": "cooper's hawk"}]},
  {"scientific_name": "Accipiter bicolor", "common_names": [{"lang": "en", "name": "Bicolored Hawk"}]}
])json");
        writeFile(m_folder + "/Drepanis.json", R"json([
  {"scientific_name": "Drepanis coccinea", "common_names": [{"lang": "en", "name": "ʻIʻiwi"}]},
  {"scientific_name": "Vestiaria coccinea", "common_names": [{"lang": "en", "name": "ʻIʻiwi"}]}
])json");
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
        {"Cooper's Hawk", "Accipiter cooperii"},             // the first English name; the later "cooper's hawk" dropped
        {"Eurasian Sparrowhawk", "Accipiter nisus"},         // markup and extra blanks removed
        {"Long-tailed Tit (Silver-throated tit; Si", "Aegithalos caudatus"}, // cut to 40 characters
        {"São Tomé white-eye", "Zosterops feae"},
        {"warbling white-eye", "Zosterops japonicus"},       // letter case does not decide the order
        {"ʻIʻiwi", "Drepanis coccinea"},                     // same English name, different species: both kept
        {"ʻIʻiwi", "Vestiaria coccinea"},
    };
    EXPECT_EQ(list.species, expected);
    EXPECT_EQ(list.files, 4);
    EXPECT_EQ(list.read, 12);
    EXPECT_EQ(list.skipped, 3);
    EXPECT_EQ(list.duplicates, 1);
    EXPECT_EQ(list.cut, 1);
}

TEST_F(SpeciesFolder, WritesTheReferenceFileOverTheOldOne)
{
    const QString destination = m_dir.filePath(QStringLiteral("BIRDS.XXX"));
    writeFile(destination, "an older reference file");

    const species::SpeciesList list = species::readSpeciesFolder(m_folder);
    species::writeReferenceFile(list.species, destination);

    EXPECT_EQ(referenceRows(destination), list.species);
    auto db = engine::OpenDatabase(destination, engine::FileKind::ReferenceFile); // the program accepts it
    db->Close();
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"BIRDS.XXX"})
        << "no temporary file is left beside it";
}

TEST_F(SpeciesFolder, FailedWriteKeepsTheOldFile)
{
    const QString destination = m_dir.filePath(QStringLiteral("BIRDS.XXX"));
    species::writeReferenceFile({{"Osprey", "Pandion haliaetus"}}, destination);

    // A name longer than the field makes the engine refuse the insert half way through.
    const QList<species::Species> bad = {{"Barn Owl", "Tyto alba"}, {QString(41, 'x'), "Tyto nimis"}};
    EXPECT_THROW(species::writeReferenceFile(bad, destination), engine::EngineError);

    EXPECT_EQ(referenceRows(destination), (QList<species::Species>{{"Osprey", "Pandion haliaetus"}}));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"BIRDS.XXX"});

    EXPECT_THROW(species::writeReferenceFile({}, m_dir.filePath("missing/BIRDS.XXX")), std::runtime_error);
}

TEST_F(SpeciesFolder, RefusesFoldersWithoutSpeciesData)
{
    struct Case {
        const char* what;
        QString folder;
        QByteArray json; // written to the folder as Bad.json when not empty
    };
    const Case cases[] = {
        {"missing folder", m_dir.filePath("nowhere"), {}},
        {"no JSON files", m_dir.filePath("empty"), {}},
        {"broken JSON", m_dir.filePath("broken"), R"json([{"scientific_name": "Tyto alba",)json"},
        {"not a list", m_dir.filePath("object"), R"json({"scientific_name": "Tyto alba"})json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folder != m_dir.filePath("nowhere"))
            QDir().mkpath(c.folder);
        if (!c.json.isEmpty())
            writeFile(c.folder + "/Bad.json", c.json);
        try {
            species::readSpeciesFolder(c.folder);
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
    EXPECT_EQ(species::cleanName(" Great <i>Tit</i>\t"), "Great Tit");
    EXPECT_EQ(species::cleanName("Zakak Abjad <!--"), "Zakak Abjad");
    EXPECT_EQ(species::cleanName("<b></b> "), "");
    EXPECT_EQ(species::cleanName("[[:en:Japanese Wagtail"), "Japanese Wagtail");
    EXPECT_EQ(species::cleanName("Marquesan Ground-Dove]]"), "Marquesan Ground-Dove");
    EXPECT_EQ(species::cleanName("White-winged Crossbill (''leucoptera'')"), "White-winged Crossbill (leucoptera)");
    EXPECT_EQ(species::cleanName("Böhm's Spinetail,"), "Böhm's Spinetail");
    EXPECT_EQ(species::cleanName("'Alala"), "'Alala") << "a single apostrophe is part of the name";

    bool cut = true;
    const QString exact(40, 'a');
    EXPECT_EQ(species::fitName(exact, &cut), exact);
    EXPECT_FALSE(cut);
    // Characters outside the 16-bit range count once and are never split.
    const QString wide = QString(39, 'a') + QString::fromUtf8("🦉🦉");
    EXPECT_EQ(species::fitName(wide, &cut), QString(39, 'a') + QString::fromUtf8("🦉"));
    EXPECT_TRUE(cut);
    // A cut that ends on a blank leaves no trailing blank.
    EXPECT_EQ(species::fitName(QString(39, 'a') + " bc", &cut), QString(39, 'a'));
}

// The real list, when the test runner points AVILOG_TEST_SPECIES at the package's Aves folder.
TEST(RealSpeciesList, BuildsTheReferenceFile)
{
    const QString folder = qEnvironmentVariable("AVILOG_TEST_SPECIES");
    if (folder.isEmpty() || !QDir(folder).exists())
        GTEST_SKIP() << "AVILOG_TEST_SPECIES does not name the species folder";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString destination = dir.filePath(QStringLiteral("BIRDS.XXX"));
    const species::SpeciesList list = species::readSpeciesFolder(folder);
    species::writeReferenceFile(list.species, destination);

    const QList<species::Species> rows = referenceRows(destination);
    EXPECT_GT(rows.size(), 5000);
    EXPECT_EQ(rows.size(), list.species.size());
    EXPECT_GT(list.cut, 0) << "the data has names longer than the field";
    for (qsizetype i = 1; i < rows.size(); ++i)
        ASSERT_FALSE(species::lessThan(rows[i], rows[i - 1])) << "row " << i << " out of order";
    for (const auto& row : rows) {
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
