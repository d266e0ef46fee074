// The Species Language dialog FormLanguage, opened from the site window's File menu while no data
// file is open, over a small species folder in the program's folder.

#include "ReferenceTestKit.h"

#include "core/data/LanguageSwitch.h"
#include "reference/LanguageDialog.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

using namespace referencetest;
using reference::LanguageDialog;

namespace {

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
    LanguageFixture() : program(false)
    {
        writeSpecies(LanguageDialog::speciesFolder(*program.app));
        const species::Dataset dataset = species::readDataset(LanguageDialog::speciesFolder(*program.app));
        QList<species::Species> list = species::buildList(dataset, "en").species;
        list.append(species::Species{"Barn Owl", "Tyto alba"});
        species::writeReferenceFile(list, program.app->referenceFilePath());
        before = species::readReferenceFile(program.app->referenceFilePath());
    }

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
    whenModal<LanguageDialog>([&fixture, &shown, &inUse, box](LanguageDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), "FormLanguage");
        shown = fixture.captions(dialog);
        inUse = dialog->languageInUse();
        const auto items = dialog->list()->findItems(QStringLiteral("Deutsch (de)"), Qt::MatchStartsWith);
        ASSERT_EQ(items.size(), 1);
        dialog->list()->setCurrentItem(items.first());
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
    EXPECT_TRUE(box->text.startsWith("The reference list is now in Deutsch (de): 5 species, 1 of them under its "
                                     "English name."))
        << box->text.toStdString();
    EXPECT_TRUE(box->text.contains("1 of your changes to the list was carried over")) << box->text.toStdString();
    EXPECT_TRUE(box->text.contains("BIRDS.BAK"));

    const QString folder = fixture.program.app->AppDir;
    EXPECT_EQ(species::readReferenceFile(folder + "/BIRDS.XXX"),
              (QList<species::Species>{{"Amsel", "Turdus merula"},
                                       {"Barn Owl", "Tyto alba"},
                                       {"ʻIʻiwi", "Drepanis coccinea"},
                                       {"Nandu", "Rhea americana"},
                                       {"Stockente", "Anas platyrhynchos"}}));
    EXPECT_EQ(species::readReferenceFile(folder + "/BIRDS.BAK"), fixture.before);

    // The new list is the one the program opens with a data file: the item is off then.
    fixture.program.openQuietly(fixture.program.files.path());
    EXPECT_FALSE(item->isEnabled());
    ASSERT_TRUE(fixture.program.app->RefDb);
    auto rs = fixture.program.app->RefDb->OpenRecordset(QStringLiteral("select * from BIRDS"));
    EXPECT_EQ(rs->Fields(QStringLiteral("ENGLISH")).toText(), "Amsel");
}

TEST(LanguageDialog, CancelChangesNothingAndMissingDataIsSaid)
{
    LanguageFixture fixture;
    whenModal<LanguageDialog>([](LanguageDialog* dialog) { dialog->reject(); });
    fixture.program.siteAction("mFLanguage")->trigger();
    expectAllAnswered();
    EXPECT_EQ(species::readReferenceFile(fixture.program.app->referenceFilePath()), fixture.before);
    EXPECT_FALSE(QFile::exists(fixture.program.app->AppDir + "/BIRDS.BAK"));

    // Without the species data beside the program there is nothing to choose from.
    ASSERT_TRUE(QDir(LanguageDialog::speciesFolder(*fixture.program.app)).removeRecursively());
    auto box = answerMessageBox();
    fixture.program.siteAction("mFLanguage")->trigger();
    expectAllAnswered();
    EXPECT_EQ(box->title, "Error");
    EXPECT_TRUE(box->text.contains("species data")) << box->text.toStdString();
    EXPECT_EQ(species::readReferenceFile(fixture.program.app->referenceFilePath()), fixture.before);
}

} // namespace
