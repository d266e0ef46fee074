#pragma once

#include "SpeciesList.h"

#include <QString>

// The eBird/Clements taxonomy, the world list BIRDS.XXX is built from: eBird's CSV download (in the
// project's data/ folder; the program's folder holds a copy in species/), one row per taxon in
// taxonomic order, with the columns TAXON_ORDER, CATEGORY, SPECIES_CODE, PRIMARY_COM_NAME, SCI_NAME,
// ORDER, FAMILY and REPORT_AS (others are passed over).
namespace species {

// The file name of the taxonomy in the program's species folder and in data/.
inline const QString kTaxonomyFile = QStringLiteral("eBird_taxonomy_v2025-4.csv");

// Reads the taxonomy as a dataset of one entry per taxon, in the file's order, each named in English
// by its common name and carrying its TaxonInfo. A species keeps every name (one longer than
// kNameSize is cut when the list is made); a taxon of another category whose common or scientific
// name does not fit kNameSize is left out and counted in `tooLong`. Throws std::runtime_error naming
// the file and line for a file that cannot be read, lacks a column, or has a row without a name.
Dataset readTaxonomy(const QString& csvPath);

// Gives the taxonomy's entries their names in the other languages of `names` (species-names-dataset),
// joined by scientific name, letter case ignored: a species by its own, a subspecies group, form,
// intergrade or domestic type by the species it is reported as (REPORT_AS), its English qualifier
// in parentheses kept ("Kohlmeise (Turkestan)"). Spuhs, slashes, hybrids and taxa the package does not
// know keep only their English name, which the list in another language falls back to.
void addNames(Dataset& taxonomy, const Dataset& names);

// readTaxonomy, and addNames from the species folder when `speciesFolder` is not empty.
Dataset readWorldDataset(const QString& csvPath, const QString& speciesFolder);

} // namespace species
