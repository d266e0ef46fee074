#pragma once

#include <QCollator>
#include <QList>
#include <QString>

#include <utility>

// The reference list of species in BIRDS.XXX, built from the eBird/Clements taxonomy (a CSV file of
// the project's data, see Taxonomy.h) with names in other languages from the species-names-dataset
// package: a folder of JSON files (one per genus), each an array of
//   {"scientific_name": "...", "common_names": [{"lang": "en", "name": "..."}, ...]}.
// Only the JSON data is read; nothing of the package is run. A list can still be built from the
// package alone (the lists of earlier versions), and a list written by other tools with only ENGLISH
// and LATIN is read as well.
namespace species {

// ENGLISH and LATIN of the reference file hold at most this many characters.
constexpr int kNameSize = 40;

// What the taxonomy says of a taxon, kept in the reference file beside its names; empty for an
// entry of a list built without the taxonomy, or one the user added.
struct TaxonInfo {
    QString code;       // SPECIES_CODE: "ostric2"
    QString category;   // the taxonomy's own word: species, issf, spuh, slash, hybrid, form, intergrade, domestic
    int taxonOrder = 0; // TAXON_ORDER: the place in taxonomic order (0: none)
    QString reportAs;   // REPORT_AS: the code of the species a subspecies group or form is reported as
    QString order;      // ORDER: "Struthioniformes"
    QString family;     // FAMILY: "Struthionidae (Ostriches)"
    bool operator==(const TaxonInfo&) const = default;
};

struct Species {
    Species() = default;
    // {english, latin} names an entry without the taxonomy's data.
    Species(QString englishName, QString latinName, TaxonInfo info = {})
        : english(std::move(englishName))
        , latin(std::move(latinName))
        , taxon(std::move(info))
    {
    }
    QString english;
    QString latin;
    TaxonInfo taxon;
    bool operator==(const Species&) const = default;
};

// The order of the entries of a list built from the taxonomy: its own (RECNO follows TAXON_ORDER), or
// that of the names in the collation of their language, as lists built from the package alone have.
enum class ListOrder { Taxonomic, Alphabetic };

// The code of the language the reference list has always been built in, and the one a species
// without a name in another language falls back to.
inline const QString kEnglish = QStringLiteral("en");

// Every species entry of the dataset with its names in all languages, read once; a list in any
// language is made from it without reading the files again.
struct Dataset {
    struct Entry {
        QString latin;                            // cleaned, not yet cut
        QList<std::pair<QString, QString>> names; // language code and cleaned name, the first per language
        TaxonInfo taxon;                          // for an entry of the taxonomy
        // The entry's name in `language`, or an empty text.
        QString name(const QString& language) const;
    };
    QList<Entry> entries;
    int files = 0;          // JSON files read
    int read = 0;           // species entries in them (taxa, for the taxonomy)
    bool taxonomic = false; // the entries are the taxonomy's, in its order (see Taxonomy.h)
    int tooLong = 0;        // taxa of the taxonomy left out, their name or Latin name being too long
};

struct SpeciesList {
    QList<Species> species; // in the collation order of the language, each name/Latin pair once
    QString language;       // the language code the names are in (ENGLISH holds them all the same)
    int files = 0;          // JSON files read
    int read = 0;           // species entries in them
    int skipped = 0;        // entries without a usable name in the language or a Latin one (an English name
                            // stands in only for a species the language names in no entry)
    int duplicates = 0;     // entries dropped because their name and Latin name were already listed
    int cut = 0;            // names cut to kNameSize characters
    int fallbacks = 0;      // species listed under their English name, having none in the language
};

// A language of the dataset and how many species it names (fallbacks not counted).
struct LanguageCount {
    QString code;
    int named = 0;
};

// A name as the list shows it: the markup of the wiki pages it comes from removed (HTML tags such
// as <small>, [[links]], ''italics'', a trailing comma), blanks collapsed and trimmed.
QString cleanName(const QString& raw);

// Cuts a name to kNameSize characters (whole characters, also outside the 16-bit range).
// `wasCut` tells whether anything was cut.
QString fitName(const QString& name, bool* wasCut = nullptr);

// The collation of a language as QCollator has it for that locale ("sv" puts Ä after Z, "de" among
// the A's, "ja" in kana order); a code the locale data does not know sorts as English does.
QCollator collatorFor(const QString& language);

// Sort order of a list: the name in the collation of its language, then the Latin name ignoring
// letter case; ties broken by the exact texts so the order never depends on the order of reading.
class SpeciesOrder {
public:
    explicit SpeciesOrder(const QString& language = kEnglish);
    bool operator()(const Species& a, const Species& b) const;

private:
    QCollator m_collator;
};

// Reads every *.json file of `folder` (in file name order). Throws std::runtime_error, naming the
// file, for a missing folder, a folder without JSON files or a file that is not a JSON array.
Dataset readDataset(const QString& folder);

// The list in `language`: each species with a name in that language (the first one when there are
// several), or failing that with an English name, and with a Latin name, gives one entry. The entries
// of the taxonomy stay in taxonomic order unless `order` asks for the language's collation order;
// a list from the package alone is always in that order.
SpeciesList buildList(const Dataset& dataset, const QString& language, ListOrder order = ListOrder::Taxonomic);

// Sorts a list made from the taxonomy back into `order`: Taxonomic puts the entries by TAXON_ORDER,
// those without one (the user's) at the end; Alphabetic by SpeciesOrder in `language`.
void sortList(QList<Species>& list, ListOrder order, const QString& language);

// The order a list read from a reference file is in: Taxonomic when its entries with a TAXON_ORDER
// come in that order, else (no taxonomy in it, or sorted by name) Alphabetic.
ListOrder orderOf(const QList<Species>& list);

// readDataset and buildList in one.
SpeciesList readSpeciesFolder(const QString& folder, const QString& language = kEnglish);

// Every language of the dataset with the number of entries its list names in it, most first (then
// by code).
QList<LanguageCount> languageCounts(const Dataset& dataset);

// The language's name in itself ("Deutsch", "日本語"), or an empty text for a code the locale data
// does not know.
QString nativeLanguageName(const QString& language);

// Writes `species`, in its order, as a new reference file at `destination` through the engine. The
// file is built under a temporary name in the destination folder and renamed over `destination`
// only when complete, so a failure never leaves a half-written reference file (an existing one is
// kept). Throws engine::EngineError or std::runtime_error.
void writeReferenceFile(const QList<Species>& species, const QString& destination);

} // namespace species
