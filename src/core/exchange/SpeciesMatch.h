#pragma once

#include "core/data/NameMatch.h"

// Matching the species names of an imported file against the reference list: the one matcher of
// core/data, which Update Species Names uses too, under the names the exchange code knows.
namespace exchange {

using species::isNotSpecies;
using species::latinBinomial;
using species::MatchKind;
using species::NameMatch;
using species::normalisedEnglish;
using species::SpeciesMatcher;

} // namespace exchange
