#pragma once

// Keys per species through the bird window's quick-entry line: the 116 taxa of a real checklist (a
// summer list of eastern North America: species, a spuh or two, a hybrid and a subspecies group),
// each typed into txtQuick key by key and taken with Enter, over the whole reference list made from
// the project's taxonomy. Once into a new log, once into a log whose earlier outings hold every other
// taxon of the checklist (quick_entry_new_log_test.cpp, quick_entry_held_log_test.cpp, one process
// each). The figures are printed for the record.

#include "EditingTestKit.h"

#include "core/data/SpeciesList.h"
#include "core/data/Taxonomy.h"
#include "core/entry/QuickEntry.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace quickreplay {

using windowtest::Program;

// In taxonomic order, as a checklist is kept.
inline const char* const kChecklist[] = {
    "Canada Goose",
    "Mute Swan",
    "Wood Duck",
    "Mallard",
    "American Black Duck",
    "Mallard x American Black Duck (hybrid)",
    "Green-winged Teal",
    "Bufflehead",
    "Common Eider",
    "Hooded Merganser",
    "Red-breasted Merganser",
    "Wild Turkey",
    "Rock Pigeon",
    "Mourning Dove",
    "Chimney Swift",
    "Ruby-throated Hummingbird",
    "Virginia Rail",
    "Killdeer",
    "Semipalmated Plover",
    "Spotted Sandpiper",
    "Greater Yellowlegs",
    "Least Sandpiper",
    "Semipalmated Sandpiper",
    "American Woodcock",
    "Laughing Gull",
    "Ring-billed Gull",
    "American Herring Gull",
    "Great Black-backed Gull",
    "gull sp.",
    "Least Tern",
    "Common Tern",
    "Common Loon",
    "Double-crested Cormorant",
    "Great Blue Heron",
    "Great Egret",
    "Snowy Egret",
    "Green Heron",
    "Black-crowned Night Heron",
    "Glossy Ibis",
    "Turkey Vulture",
    "Osprey",
    "Bald Eagle",
    "Cooper's Hawk",
    "Red-tailed Hawk",
    "Broad-winged Hawk",
    "Great Horned Owl",
    "Eastern Screech-Owl",
    "Belted Kingfisher",
    "Red-bellied Woodpecker",
    "Downy Woodpecker",
    "Hairy Woodpecker",
    "Northern Flicker",
    "Northern Flicker (Yellow-shafted)",
    "Pileated Woodpecker",
    "American Kestrel",
    "Eastern Wood-Pewee",
    "Willow Flycatcher",
    "Empidonax sp.",
    "Eastern Phoebe",
    "Great Crested Flycatcher",
    "Eastern Kingbird",
    "Red-eyed Vireo",
    "Eastern Warbling Vireo",
    "Blue Jay",
    "American Crow",
    "Fish Crow",
    "Black-capped Chickadee",
    "Tufted Titmouse",
    "Tree Swallow",
    "Barn Swallow",
    "Northern Rough-winged Swallow",
    "Red-breasted Nuthatch",
    "White-breasted Nuthatch",
    "Brown Creeper",
    "Northern House Wren",
    "Carolina Wren",
    "Marsh Wren",
    "Blue-gray Gnatcatcher",
    "Golden-crowned Kinglet",
    "Ruby-crowned Kinglet",
    "Eastern Bluebird",
    "Veery",
    "Hermit Thrush",
    "Wood Thrush",
    "American Robin",
    "Gray Catbird",
    "Brown Thrasher",
    "Northern Mockingbird",
    "European Starling",
    "Cedar Waxwing",
    "House Sparrow",
    "House Finch",
    "American Goldfinch",
    "Chipping Sparrow",
    "Field Sparrow",
    "Dark-eyed Junco",
    "White-throated Sparrow",
    "Song Sparrow",
    "Swamp Sparrow",
    "Eastern Towhee",
    "Bobolink",
    "Red-winged Blackbird",
    "Brown-headed Cowbird",
    "Baltimore Oriole",
    "Common Grackle",
    "Ovenbird",
    "Black-and-white Warbler",
    "Common Yellowthroat",
    "American Redstart",
    "Northern Yellow Warbler",
    "Chestnut-sided Warbler",
    "Blackpoll Warbler",
    "Pine Warbler",
    "Yellow-rumped Warbler",
    "Prairie Warbler",
    "Scarlet Tanager",
};

// How a birder types a taxon. By its code: the four letters of its first code, letter by letter,
// Enter as soon as lstQuick's first row is the taxon, else Down to it after the four. By its words:
// the English name's words, letter by letter with blanks between them, Enter as soon as the first
// row is the taxon.
struct Keys {
    int code = 0;  // keys by the code, Downs and Enter included; 0: the taxon never came in reach
    int words = 0; // keys by the words, Enter included; 0: not tried, or the taxon never came first
    int codeKeys() const { return code; }
    int best() const
    {
        if (code == 0 || words == 0)
            return std::max(code, words);
        return std::min(code, words);
    }
};

struct Figures {
    double median = 0;
    double mean = 0;
    int most = 0;
};

// Taxa out of reach count as 99 keys.
inline Figures figuresOf(const QList<Keys>& all, int (Keys::*way)() const)
{
    QList<int> keys;
    for (const Keys& k : all)
        keys << ((k.*way)() ? (k.*way)() : 99);
    std::sort(keys.begin(), keys.end());
    const qsizetype n = keys.size();
    Figures f;
    f.median = n % 2 ? keys[n / 2] : (keys[n / 2 - 1] + keys[n / 2]) / 2.0;
    f.mean = std::accumulate(keys.begin(), keys.end(), 0.0) / double(n);
    f.most = keys.constLast();
    return f;
}

class QuickEntryReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The whole list as the build makes BIRDS.XXX: every taxon of the taxonomy, English names.
        const species::Dataset taxonomy = species::readTaxonomy(QStringLiteral(AVILOG_TAXONOMY_FILE));
        s_list = new QList<species::Species>(species::buildList(taxonomy, species::kEnglish).species);
    }
    static void TearDownTestSuite()
    {
        delete s_list;
        s_list = nullptr;
    }

    // The data file: five earlier outings holding the `held` taxa, and today's outing, current.
    void open(const QStringList& held)
    {
        species::writeReferenceFile(*s_list, program.folder + QStringLiteral("/BIRDS.XXX"));
        program.files.exec(QStringLiteral("insert into SITLOG (f0, f1) values ('05/01/24', 'Earlier');"
                                          "insert into SITLOG (f0, f1) values ('05/02/24', 'Earlier');"
                                          "insert into SITLOG (f0, f1) values ('05/03/24', 'Earlier');"
                                          "insert into SITLOG (f0, f1) values ('05/04/24', 'Earlier');"
                                          "insert into SITLOG (f0, f1) values ('05/05/24', 'Earlier');"
                                          "insert into SITLOG (f0, f1) values ('06/01/24', 'Today')"));
        // A held taxon was seen on one to five of the earlier outings.
        for (qsizetype i = 0; i < held.size(); ++i) {
            for (qsizetype outing = 1; outing <= 1 + (i * 7) % 5; ++outing)
                program.files.query(QStringLiteral("insert into BIRDS (f0, f4, LINK) values (?, 1, ?)"),
                                    {held[i], outing});
        }
        program.openQuietly(program.files.path());
        ASSERT_EQ(program.site->fieldText(1), "Today");
    }

    QLineEdit* line() { return program.bird()->findChild<QLineEdit*>("txtQuick"); }
    QListWidget* list() { return program.bird()->findChild<QListWidget*>("lstQuick"); }

    // The row of lstQuick that shows `english` (its English name, then its Latin name), -1 for none.
    int rowOf(const QString& english)
    {
        for (int r = 0; r < list()->count(); ++r) {
            const QString text = list()->item(r)->text();
            if (text == english || text.startsWith(english + QStringLiteral(" — ")))
                return r;
        }
        return -1;
    }

    // Types `keys` into the empty line until `english` is the first row, then with `down` presses
    // Down until it is highlighted; the keys pressed, 0 when it was not reached. The line is left
    // as typed.
    int type(const QString& keys, const QString& english, bool down)
    {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QTest::keyClick(line(), keys[i].toLatin1());
            if (keys[i] != QLatin1Char(' ') && rowOf(english) == 0)
                return int(i) + 1;
        }
        const int row = rowOf(english);
        if (!down || row < 0)
            return 0;
        for (int r = 0; r < row; ++r)
            QTest::keyClick(line(), Qt::Key_Down);
        return int(keys.size()) + row;
    }

    // The ways of typing the taxon, then the better one again, and Enter, which must add it. The
    // words are tried only when the code takes more than three keys.
    Keys enter(const species::Species& taxon)
    {
        const QString code = quickentry::codes(taxon.english, taxon.latin).value(0).toLower();
        QString words = taxon.english.section(QLatin1Char('('), 0, 0).toLower();
        words.replace(QLatin1Char('-'), QLatin1Char(' '));
        words.remove(QLatin1Char('\''));
        words.remove(QLatin1Char('.'));
        words = words.simplified();

        Keys keys;
        if (const int typed = type(code, taxon.english, true))
            keys.code = typed + 1;
        line()->clear();
        if (keys.code == 0 || keys.code > 3) {
            if (const int typed = type(words, taxon.english, false))
                keys.words = typed + 1;
            line()->clear();
        }
        EXPECT_NE(keys.best(), 0) << taxon.english.toStdString();
        const bool viaCode = keys.best() == keys.code;
        type(viaCode ? code : words, taxon.english, viaCode);
        const qint64 before = program.files.count("BIRDS");
        QTest::keyClick(line(), Qt::Key_Return);
        EXPECT_EQ(program.files.count("BIRDS"), before + 1) << taxon.english.toStdString();
        EXPECT_EQ(program.files.scalar("select f0 from BIRDS order by RECNO desc").toString(), taxon.english);
        return keys;
    }

    // Every taxon of the checklist through the line, in its order.
    QList<Keys> replay()
    {
        QList<Keys> all;
        for (const char* name : kChecklist) {
            const auto taxon = std::find_if(s_list->cbegin(), s_list->cend(), [name](const species::Species& s) {
                return s.english == QLatin1String(name);
            });
            EXPECT_NE(taxon, s_list->cend()) << name << " is not in the taxonomy";
            if (taxon != s_list->cend())
                all << enter(*taxon);
        }
        return all;
    }

    static void print(const char* log, const QList<Keys>& keys)
    {
        const Figures c = figuresOf(keys, &Keys::codeKeys);
        const Figures b = figuresOf(keys, &Keys::best);
        std::printf("quick entry, %s, %d taxa: by code median %.1f, mean %.2f, most %d keys; by code or words "
                    "median %.1f, mean %.2f, most %d keys\n",
                    log, int(keys.size()), c.median, c.mean, c.most, b.median, b.mean, b.most);
        std::fflush(stdout);
    }

    static inline QList<species::Species>* s_list = nullptr;
    Program program{false};
};

} // namespace quickreplay
