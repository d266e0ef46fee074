// The Species Language dialog FormLanguage, opened from the site window's File menu while no data
// file is open, over a small species folder in the program's folder.

#include "ReferenceTestKit.h"

#include "core/data/LanguageSwitch.h"
#include "core/data/Taxonomy.h"
#include "reference/LanguageDialog.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

using namespace referencetest;
using reference::LanguageDialog;

namespace {

// Writes Aves.json with four species. Turdus merula and Anas platyrhynchos have en, de and ja
// names, Rhea americana has en and de, and Drepanis coccinea has en only. That gives en 4, de 3
// and ja 2, the counts the dialog's captions show. A failed ASSERT here leaves only this helper,
// not the calling test.
void writeSpecies(const QString& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/Aves.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"json([
  {"scientific_name": "Turdus merula", "common_names": [
     {"lang": "en", "name": "Common Blackbird"}, {"lang": "de", "name": "Amsel"}, {"lang": "ja", "name": "クロウタドリ"}]},
  {"scientific_name": "Anas platyrhynchos", "common_names": [
     {"lang": "en", "name": "Mallard"}, {"lang": "de", "name": "Stockente"}, {"lang": "ja", "name": "マガモ"}]},
  {"scientific_name": "Rhea americana", "common_names": [
     {"lang": "en", "name": "Greater Rhea"}, {"lang": "de", "name": "Nandu"}]},
  {"scientific_name": "Drepanis coccinea", "common_names": [{"lang": "en", "name": "ʻIʻiwi"}]}
])json");
}

// The program's folder with the species data and an English BIRDS.XXX the user added to.
struct LanguageFixture {
    // The reference file starts as the English list built from the species data, plus Barn Owl,
    // which is absent from that data and so plays a change the user made.
    LanguageFixture() : program(false)
    {
        writeSpecies(LanguageDialog::speciesFolder(*program.app));
        const species::Dataset dataset = species::readDataset(LanguageDialog::speciesFolder(*program.app));
        QList<species::Species> list = species::buildList(dataset, "en").species;
        list.append(species::Species{"Barn Owl", "Tyto alba"});
        species::writeReferenceFile(list, program.app->referenceFilePath());
        // Read back after writing, so a later comparison checks the file's own contents against
        // what was on disk before the dialog ran.
        before = species::readReferenceFile(program.app->referenceFilePath());
    }

    // The list's item texts in display order, read while the dialog is still open.
    QStringList captions(LanguageDialog* dialog)
    {
        QStringList texts;
        for (int i = 0; i < dialog->list()->count(); ++i)
            texts << dialog->list()->item(i)->text();
        return texts;
    }

    windowtest::Program program;
    QList<species::Species> before;
};

TEST(LanguageDialog, WritesTheChosenLanguageAndKeepsTheOldList)
{
    LanguageFixture fixture;
    QAction* item = fixture.program.siteAction("mFLanguage");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "Species Lan&guage...");
    EXPECT_TRUE(item->isEnabled()); // no data file open

    QStringList shown;
    QString inUse;
    std::shared_ptr<BoxSeen> box = std::make_shared<BoxSeen>();
    // The dialog is modal, so its handler must be registered before the menu item is triggered.
    // The handler records what the dialog shows, then picks German and presses OK.
    whenModal<LanguageDialog>([&fixture, &shown, &inUse, box](LanguageDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), "FormLanguage");
        shown = fixture.captions(dialog);
        inUse = dialog->languageInUse();
        // Matched by prefix because each caption ends with its species count and an "(in use)"
        // mark.
        const auto items = dialog->list()->findItems(QStringLiteral("Deutsch (de)"), Qt::MatchStartsWith);
        ASSERT_EQ(items.size(), 1);
        dialog->list()->setCurrentItem(items.first());
        // Registered before OK is clicked, since the result box that OK opens is itself modal and
        // would block the click from returning.
        whenModal<QMessageBox>([box](QMessageBox* message) {
            *box = BoxSeen::of(message);
            message->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    item->trigger();
    expectAllAnswered();

    EXPECT_EQ(inUse, "en");
    EXPECT_EQ(shown, (QStringList{"English (en) \u2014 4 species (in use)", "Deutsch (de) \u2014 3 species",
                                  "日本語 (ja) \u2014 2 species"}));
    EXPECT_EQ(box->title, "Species Language");
    // The 5 species are the 3 with German names, ʻIʻiwi kept under its English name, and Barn Owl
    // carried over from the old file.
    EXPECT_TRUE(box->text.startsWith("The reference list is now in Deutsch (de): 5 species, 1 of them under its "
                                     "English name."))
        << box->text.toStdString();
    EXPECT_TRUE(box->text.contains("1 of your changes to the list was carried over")) << box->text.toStdString();
    EXPECT_TRUE(box->text.contains("BIRDS.BAK"));

    const QString folder = fixture.program.app->AppDir;
    // The new file is in alphabetical order by name, whatever the order in Aves.json: Amsel, Barn
    // Owl, ʻIʻiwi, Nandu, Stockente.
    EXPECT_EQ(species::readReferenceFile(folder + "/BIRDS.XXX"),
              (QList<species::Species>{{"Amsel", "Turdus merula"},
                                       {"Barn Owl", "Tyto alba"},
                                       {"ʻIʻiwi", "Drepanis coccinea"},
                                       {"Nandu", "Rhea americana"},
                                       {"Stockente", "Anas platyrhynchos"}}));
    // The file replaced by the switch is kept as BIRDS.BAK, unchanged.
    EXPECT_EQ(species::readReferenceFile(folder + "/BIRDS.BAK"), fixture.before);

    // The new list is the one the program opens with a data file: the item is off then.
    fixture.program.openQuietly(fixture.program.files.path());
    // Once a data file is open the language can no longer be switched. The reference database it
    // opens is the German list just written.
    EXPECT_FALSE(item->isEnabled());
    ASSERT_TRUE(fixture.program.app->RefDb);
    auto rs = fixture.program.app->RefDb->OpenRecordset(QStringLiteral("select * from BIRDS"));
    EXPECT_EQ(rs->Fields(QStringLiteral("ENGLISH")).toText(), "Amsel");
}

TEST(LanguageDialog, CancelChangesNothingAndMissingDataIsSaid)
{
    LanguageFixture fixture;
    // Rejecting the dialog must leave BIRDS.XXX as it was and must not create a backup.
    whenModal<LanguageDialog>([](LanguageDialog* dialog) { dialog->reject(); });
    fixture.program.siteAction("mFLanguage")->trigger();
    expectAllAnswered();
    EXPECT_EQ(species::readReferenceFile(fixture.program.app->referenceFilePath()), fixture.before);
    EXPECT_FALSE(QFile::exists(fixture.program.app->AppDir + "/BIRDS.BAK"));

    // Without the species data beside the program there is nothing to choose from.
    ASSERT_TRUE(QDir(LanguageDialog::speciesFolder(*fixture.program.app)).removeRecursively());
    // Once the species folder is gone, the action reports an error instead of opening the dialog,
    // and the reference file stays untouched.
    auto box = answerMessageBox();
    fixture.program.siteAction("mFLanguage")->trigger();
    expectAllAnswered();
    EXPECT_EQ(box->title, "Error");
    EXPECT_TRUE(box->text.contains("species data")) << box->text.toStdString();
    EXPECT_EQ(species::readReferenceFile(fixture.program.app->referenceFilePath()), fixture.before);
}

// With the taxonomy beside the species data, as the build installs it: the list is the world list in
// taxonomic order, and a switch keeps that order and the taxonomy's columns.
TEST(LanguageDialog, BuildsFromTheTaxonomyInItsOrder)
{
    windowtest::Program program(false);
    const QString folder = LanguageDialog::speciesFolder(*program.app);
    writeSpecies(folder);
    {
        QFile taxonomy(folder + QLatin1Char('/') + species::kTaxonomyFile);
        ASSERT_TRUE(taxonomy.open(QIODevice::WriteOnly));
        // Four taxonomy rows with TAXON_ORDER 39, 300, 301 and 28500. The domestic Mallard row
        // reports as mallar3, the plain Mallard's species code. Drepanis coccinea has no row here.
        taxonomy.write("TAXON_ORDER,CATEGORY,SPECIES_CODE,TAXON_CONCEPT_ID,PRIMARY_COM_NAME,SCI_NAME,ORDER,FAMILY,"
                       "SPECIES_GROUP,REPORT_AS\n"
                       "39,species,grerhe1,a,Greater Rhea,Rhea americana,Rheiformes,Rheidae (Rheas),Rheas,\n"
                       "300,species,mallar3,b,Mallard,Anas platyrhynchos,Anseriformes,Anatidae,Waterfowl,\n"
                       "301,domestic,mallar2,c,Mallard (Domestic type),Anas platyrhynchos (Domestic type),"
                       "Anseriformes,Anatidae,Waterfowl,mallar3\n"
                       "28500,species,eurbla,d,Eurasian Blackbird,Turdus merula,Passeriformes,Turdidae,Thrushes,\n");
    }
    // A dataset read from the taxonomy file and the species folder together, so that list entries
    // carry the taxonomy's columns.
    const species::Dataset dataset = species::readWorldDataset(folder + QLatin1Char('/') + species::kTaxonomyFile,
                                                               folder);
    species::writeReferenceFile(species::buildList(dataset, "en").species, program.app->referenceFilePath());

    QString inUse;
    whenModal<LanguageDialog>([&inUse](LanguageDialog* dialog) {
        inUse = dialog->languageInUse();
        const auto items = dialog->list()->findItems(QStringLiteral("Deutsch (de)"), Qt::MatchStartsWith);
        ASSERT_EQ(items.size(), 1);
        // Four German entries: Rhea, Mallard, domestic Mallard and Blackbird. Drepanis, which has
        // no taxonomy row, is left out.
        EXPECT_TRUE(items.first()->text().contains("4 species")) << items.first()->text().toStdString();
        dialog->list()->setCurrentItem(items.first());
        whenModal<QMessageBox>([](QMessageBox* message) { message->button(QMessageBox::Ok)->click(); });
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    program.siteAction("mFLanguage")->trigger();
    expectAllAnswered();
    EXPECT_EQ(inUse, "en");

    const QList<species::Species> german = species::readReferenceFile(program.app->referenceFilePath());
    QStringList names;
    for (const species::Species& s : german)
        names << s.english;
    // Taxonomic order is kept rather than alphabetical. The domestic entry takes the German name
    // of its species followed by the taxonomy's "(Domestic type)" suffix.
    EXPECT_EQ(names, (QStringList{"Nandu", "Stockente", "Stockente (Domestic type)", "Amsel"}));
    ASSERT_EQ(german.size(), 4);
    // The switch must write the taxonomy columns, category, report-as code and order number, along
    // with the names.
    EXPECT_EQ(german.at(2).taxon.category, "domestic");
    EXPECT_EQ(german.at(2).taxon.reportAs, "mallar3");
    EXPECT_EQ(german.at(3).taxon.taxonOrder, 28500);
}

} // namespace
