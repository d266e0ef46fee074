#include "core/data/NameMatch.h"

#include <gtest/gtest.h>

namespace {

using species::ProposalKind;

// A current list of the taxonomy's shape, with a spuh, a slash and a subspecies group beside the species.
const QList<species::Species> kCurrent = {
    {"Little Ringed Plover", "Thinornis dubius", {"lirplo", "species", 10, {}, {}, {}}},
    {"Gray Heron", "Ardea cinerea", {"graher1", "species", 20, {}, {}, {}}},
    {"Western Cattle Egret", "Ardea ibis", {"categr", "species", 21, {}, {}, {}}},
    {"Eastern Cattle Egret", "Ardea coromanda", {"categr2", "species", 22, {}, {}, {}}},
    {"Little Grebe", "Tachybaptus ruficollis", {"litgre1", "species", 30, {}, {}, {}}},
    {"Red-necked Stint", "Calidris ruficollis", {"renssti", "species", 31, {}, {}, {}}},
    {"Yellow Wagtail (Blue-headed)", "Motacilla flava flava", {"wesyew2", "issf", 40, "wesyew1", {}, {}}},
    {"Western Yellow Wagtail", "Motacilla flava", {"wesyew1", "species", 39, {}, {}, {}}},
    {"Muscovy Duck", "Cairina moschata", {"musduc", "species", 50, {}, {}, {}}},
    {"duck sp.", "Anatinae sp.", {"duck1", "spuh", 60, {}, {}, {}}},
};

TEST(NameMatch, ProposalsForNamesOfAnEarlierList)
{
    const species::SpeciesMatcher matcher(kCurrent);
    const struct {
        const char* english;
        const char* latin;
        ProposalKind kind;
        const char* proposed;
    } cases[] = {
        // The same scientific name, whatever the English name; a third word left off for a species.
        {"Grey Heron", "Ardea cinerea", ProposalKind::SameLatin, "Gray Heron"},
        {"Blue-headed Wagtail", "Motacilla flava flava", ProposalKind::SameLatin, "Yellow Wagtail (Blue-headed)"},
        {"Yellow Wagtail", "Motacilla flava thunbergi", ProposalKind::SameLatin, "Western Yellow Wagtail"},
        // The epithet under another genus: the only species that bears it.
        {"Little Ringed Plover", "Charadrius dubius", ProposalKind::GenusMove, "Little Ringed Plover"},
        // Borne by two: the one with the same English name, else none by the genus.
        {"Little Grebe", "Podiceps ruficollis", ProposalKind::GenusMove, "Little Grebe"},
        {"Eastern Cattle-Egret", "Bubulcus coromandus", ProposalKind::GenusMove, "Eastern Cattle Egret"},
        {"Rufous-necked Stint", "Erolia ruficollis", ProposalKind::None, ""},
        // The same English name, loosely.
        {"Grey heron", "", ProposalKind::SameEnglish, "Gray Heron"},
        {"duck sp.", "Anas sp.", ProposalKind::SameEnglish, "duck sp."},
        // A hybrid never stands for its first parent; nothing known gives none.
        {"Muscovy Duck x Mallard (hybrid)", "Cairina moschata x Anas platyrhynchos", ProposalKind::None, ""},
        {"Dodo", "Raphus cucullatus", ProposalKind::None, ""},
    };
    for (const auto& c : cases) {
        const species::Proposal p = matcher.propose(QString::fromUtf8(c.english), QString::fromUtf8(c.latin));
        EXPECT_EQ(p.kind, c.kind) << c.english;
        EXPECT_EQ(p.species.english, QString::fromUtf8(c.proposed)) << c.english;
    }
    EXPECT_TRUE(matcher.contains(" gray heron", "ARDEA CINEREA"));
    EXPECT_FALSE(matcher.contains("Grey Heron", "Ardea cinerea"));
}

} // namespace
