#pragma once

#include <QList>
#include <QString>

// The reference list of species in BIRDS.XXX, built from the species-names-dataset package: a
// folder of JSON files (one per genus), each an array of
//   {"scientific_name": "...", "common_names": [{"lang": "en", "name": "..."}, ...]}.
// Only the JSON data is read; nothing of the package is run.
namespace species {

// ENGLISH and LATIN of the reference file hold at most this many characters.
constexpr int kNameSize = 40;

struct Species {
    QString english;
    QString latin;
    bool operator==(const Species&) const = default;
};

struct SpeciesList {
    QList<Species> species; // sorted by English name, each English/Latin pair once
    int files = 0;          // JSON files read
    int read = 0;           // species entries in them
    int skipped = 0;        // entries without a usable English name, or without a Latin one
    int duplicates = 0;     // entries dropped because their English and Latin names were already listed
    int cut = 0;            // names cut to kNameSize characters
};

// A name as the list shows it: the markup of the wiki pages it comes from removed (HTML tags such
// as <small>, [[links]], ''italics'', a trailing comma), blanks collapsed and trimmed.
QString cleanName(const QString& raw);

// Cuts a name to kNameSize characters (whole characters, also outside the 16-bit range).
// `wasCut` tells whether anything was cut.
QString fitName(const QString& name, bool* wasCut = nullptr);

// Sort order of the list: English name ignoring letter case, then Latin name; ties broken by the
// exact texts so the order never depends on the order of reading.
bool lessThan(const Species& a, const Species& b);

// Reads every *.json file of `folder` (in file name order). Each species with an English name
// ("en"; the first one when there are several) and a Latin name gives one entry. Throws
// std::runtime_error, naming the file, for a missing folder, a folder without JSON files or a file
// that is not a JSON array.
SpeciesList readSpeciesFolder(const QString& folder);

// Writes `species`, in its order, as a new reference file at `destination` through the engine. The
// file is built under a temporary name in the destination folder and renamed over `destination`
// only when complete, so a failure never leaves a half-written reference file (an existing one is
// kept). Throws engine::EngineError or std::runtime_error.
void writeReferenceFile(const QList<Species>& species, const QString& destination);

} // namespace species
