#include "core/entry/QuickEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(QuickEntryCodes, FollowTheRulesOnRealNames)
{
    const struct {
        const char* english;
        const char* latin;
        QStringList codes;
    } cases[] = {
        {"Mallard", "Anas platyrhynchos", {"MALL", "ANPL"}},
        {"American Robin", "Turdus migratorius", {"AMRO", "TUMI"}},
        {"Black-and-white Warbler", "Mniotilta varia", {"BAWW", "BLWA", "MNVA"}},
        {"Blue-winged Pitta", "Pitta moluccensis", {"BWPI", "BLPI", "PIMO"}},
        {"Crested Serpent-Eagle", "Spilornis cheela", {"CSEA", "CRSE", "SPCH"}},
        {"Great Crested Flycatcher", "Myiarchus crinitus", {"GCFL", "MYCR"}},
        {"Black-crowned Night Heron", "Nycticorax nycticorax", {"BCNH", "BNHE", "NYNY"}},
        {"Cooper's Hawk", "Accipiter cooperii", {"COHA", "ACCO"}},
        {"Brünnich's Guillemot", "Uria lomvia", {"BRGU", "URLO"}},
        {"Mallard (Domestic type)", "Anas platyrhynchos (Domestic type)", {"MALL", "ANPL"}},
        {"Emu", "Dromaius novaehollandiae", {"DRNO"}}, // three letters make no code
    };
    for (const auto& c : cases)
        EXPECT_EQ(quickentry::codes(QString::fromUtf8(c.english), QString::fromUtf8(c.latin)), c.codes) << c.english;
}

QList<quickentry::Entry> sampleList()
{
    return {
        quickentry::makeEntry("American Robin", "Turdus migratorius"),
        quickentry::makeEntry("Eurasian Blackbird", "Turdus merula", "Amsel"),
        quickentry::makeEntry("Amethyst-throated Mountain-gem", "Lampornis amethystinus"),
        quickentry::makeEntry("thrush sp.", "Turdidae sp.", {}, false),
        quickentry::makeEntry("American Redstart", "Setophaga ruticilla"),
        quickentry::makeEntry("European Robin", "Erithacus rubecula"),
        quickentry::makeEntry("Ñandú", "Rhea americana"),
    };
}

TEST(QuickEntryCandidates, OrderAndMatching)
{
    const QList<quickentry::Entry> list = sampleList();
    const struct {
        const char* typed;
        QHash<int, int> recorded;
        QList<int> expected;
    } cases[] = {
        {"amro", {}, {0}},                 // the code, and no word starts "amro"
        {"am", {}, {0, 1, 2, 4, 6}},       // word starts in taxonomic order, the local name too
        {"rob am", {}, {0}},               // several starts in any order
        {"rob", {{5, 3}}, {5, 0}},         // recorded in this file first
        {"rob", {{5, 1}, {0, 4}}, {0, 5}}, // the most recorded first
        {"tur", {}, {0, 1, 3}},            // a spuh after the species of the same standing
        {"t", {{3, 2}}, {3, 0, 1, 2}},     // ... but a recorded spuh comes first
        {"nandu", {}, {6}},                // letters without their accents
        {"AMSEL", {}, {1}},                // the name in the language in use, letter case aside
        {"zz", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quickentry::candidates(list, QString::fromUtf8(c.typed), c.recorded), c.expected) << c.typed;
    EXPECT_EQ(quickentry::candidates(list, "am", {}, 2), (QList<int>{0, 1}));
}

TEST(QuickEntryCandidates, CodesBeforeTheirVariantsAndSpeciesBeforeTheirGroups)
{
    const QList<quickentry::Entry> list{
        quickentry::makeEntry("Black-and-white Warbler", "Mniotilta varia"), // BAWW, and BLWA kept whole
        quickentry::makeEntry("Blackburnian Warbler", "Setophaga fusca"),    // BLWA
        quickentry::makeEntry("American Robin", "Turdus migratorius"),
        quickentry::makeEntry("American Robin (migratorius Group)", "Turdus migratorius [migratorius Group]", {}, true,
                              true),
        quickentry::makeEntry("American Redstart", "Setophaga ruticilla"),
    };
    const struct {
        const char* typed;
        QHash<int, int> recorded;
        QList<int> expected;
    } cases[] = {
        {"blwa", {}, {1, 0}},         // the English name's own code before another's hyphen variant
        {"blwa", {{0, 1}}, {0, 1}},   // ... but the birder's own species first
        {"amro", {}, {2, 3}},         // the species before its subspecies group
        {"tumi", {}, {2, 3}},         // the scientific name's code
        {"amr", {}, {2, 4, 3}},       // three letters on the way to a code
        {"amr", {{3, 2}}, {3, 2, 4}}, // ... the recorded group first
        {"bl", {}, {0, 1}},           // two letters: word starts and code starts alike
        {"amre x", {}, {}},           // a code is typed alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(quickentry::candidates(list, QString::fromUtf8(c.typed), c.recorded), c.expected) << c.typed;
}

TEST(QuickEntryLine, CountsBeforeOrAfterTheName)
{
    const struct {
        const char* text;
        const char* query;
        int count;
        bool present;
    } cases[] = {
        {"amro", "amro", 1, false},   {"3 amro", "amro", 3, false},         {"12amro", "amro", 12, false},
        {"amro 3", "amro", 3, false}, {"x amro", "amro", 0, true},          {"X rob am", "rob am", 0, true},
        {"xeno", "xeno", 1, false},   {" 2  rob  am ", "rob am", 2, false}, {"3", "3", 1, false},
    };
    for (const auto& c : cases) {
        const quickentry::Line line = quickentry::parseLine(QString::fromUtf8(c.text));
        EXPECT_EQ(line.query, QString::fromUtf8(c.query)) << c.text;
        EXPECT_EQ(line.count, c.count) << c.text;
        EXPECT_EQ(line.present, c.present) << c.text;
    }
}

} // namespace
