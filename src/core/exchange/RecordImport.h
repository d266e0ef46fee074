#pragma once

#include "SpeciesMatch.h"
#include "core/csv/Csv.h"
#include "core/engine/Progress.h"
#include "core/exchange/FieldRoles.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QIODevice;

namespace engine {
class Database;
class Recordset;
}

// Importing birding records from CSV files: eBird's personal download (MyEBirdData.csv, also inside
// its .zip), eBird's Record Format (19 columns, no header) and any CSV whose columns the user maps to
// the site and bird slots. One site record per checklist, one bird record per row. What eBird's files
// say of a checklist and its birds that the Record Format also carries (its ID, location ID,
// coordinates, protocol, effort, observers, completeness, comments; each bird's details, breeding
// code and media) is kept whole in the data file's eBird tables (ebirdstore), as well as in the
// slot of its role, if any. The notes take the comments first, then what nothing else holds.
//
// The work has steps over the file, each reading it as a stream: analyseImport finds the checklists,
// the names not matched, the duplicates and every fault of the input; previewImport tells, once the
// user has chosen, what the import will write and cut; importRecords writes it, in one transaction
// of the data file. A fault of the input, a failure
// or a Cancel (thrown by the progress) leaves the data file exactly as it was.
namespace exchange {

enum class ImportFormat { EbirdDownload, EbirdRecord, Generic };

// Where the columns of a generic CSV go: for each site slot 0..8 and bird slot 0..5 the column
// index, -1 for none. Remembered in the settings by the column's header name.
struct ColumnMapping {
    std::array<int, 9> site;
    std::array<int, 6> bird;
    ColumnMapping()
    {
        site.fill(-1);
        bird.fill(-1);
    }
    bool isEmpty() const;
};

// The file as first read: its format and, for a file with a header, the header's names.
struct ImportFile {
    QString path;
    QString entry; // the file read inside a .zip archive; empty for a plain file
    ImportFormat format = ImportFormat::Generic;
    csv::Encoding encoding = csv::Encoding::Detect;
    char separator = ','; // between fields: ',', ';' or '\t'
    bool hasHeader = true;
    QStringList header; // the names of the header row (Record Format: the 19 column names)
    QString error;      // empty when the file can be read; else a sentence naming line and column
};

// Opens `path` for reading: a .zip archive gives its `entry` (the full name of a file in it), or
// when that is empty its MyEBirdData.csv (or its only .csv file). Null, with `error` set, when it
// cannot be opened.
std::unique_ptr<QIODevice> openImportDevice(const QString& path, QString* error, const QString& entry = QString());

// Reads the first row of the file (of a .zip archive: of `entry`, see openImportDevice) and tells
// its format. `separator` 0: found from the file's first line (csv::detectSeparator).
ImportFile detectImportFile(const QString& path, csv::Encoding encoding = csv::Encoding::Detect, char separator = 0,
                            const QString& entry = QString());

// The roles of the checklist columns the file carries (an eBird file's; none for a generic CSV).
QList<Role> checklistRolesOf(const ImportFile& file);

// What the user decided for a name of the file not matched by itself.
struct NameChoice {
    enum class Kind { Undecided, Species, Keep, Skip };
    Kind kind = Kind::Undecided;
    species::Species species; // for Species
};

// The key of a name of the file: the English and the Latin name as given.
QString nameKey(const QString& english, const QString& latin);

struct ImportOptions {
    ColumnMapping mapping;            // Generic only
    bool addMissingBirds = false;     // a checklist already held: add the birds it lacks
    QHash<QString, NameChoice> names; // by nameKey
    QSet<QString> importAnyway;       // checklist keys of possible duplicates the user wants imported
    // The slot of the site and bird windows that holds a role, -1 for none.
    std::function<int(Role)> siteSlotOf;
    std::function<int(Role)> birdSlotOf;
    // What the data file gives a role no slot holds (its defaults: country, state, protocol, number
    // of observers, complete "Y"/"N"). A column of such a role is appended to the note only when its
    // value differs, as an export writes the default again. Unset: every value is noted.
    std::function<QString(Role)> defaultOf;
};

// The slots and defaults of `roles`, and those the data file's settings have.
void useRoles(ImportOptions& options, const FieldRoles& roles);
void useSettingsRoles(ImportOptions& options, engine::Recordset& store);

struct UnmatchedName {
    QString english, latin;
    QString key;             // nameKey
    bool notSpecies = false; // sp., slash or hybrid
    species::Species suggestion;
    qint64 rows = 0;
    QList<qint64> lines; // the first few lines where it stands
};

struct Cut {
    qint64 line = 0;
    QString column; // the column of the file, or the note it was written into
    QString kept;
    QString lost; // a long one: its first 200 characters and how many more there were
};

struct PossibleDuplicate {
    QString key; // the checklist key (for ImportOptions::importAnyway)
    qint64 line = 0;
    QString date, location, time;
};

struct ImportAnalysis {
    QString error; // a sentence naming line and column; when set, nothing may be written
    qint64 rows = 0;
    qint64 checklists = 0;     // checklists of the file
    qint64 heldChecklists = 0; // ... whose checklist ID a site record already holds
    QList<UnmatchedName> unmatched;
    qint64 matchedRows = 0;
    QStringList notKept; // columns whose values are kept nowhere, with the reason
    QList<PossibleDuplicate> possibleDuplicates;
};

ImportAnalysis analyseImport(const ImportFile& file, engine::Database& data, engine::Recordset& store,
                             const SpeciesMatcher& matcher, const ImportOptions& options,
                             const engine::Progress& progress = {});

struct ImportReport {
    qint64 rowsRead = 0;
    qint64 sitesAdded = 0;
    qint64 birdsAdded = 0;
    qint64 checklistsSkipped = 0; // already held (or possible duplicates left out)
    qint64 rowsSkipped = 0;       // rows of skipped checklists, names the user skipped, birds already held
    qint64 keptUnmatched = 0;     // bird records whose name was kept as given
    QList<Cut> cuts;
    struct Rejected {
        qint64 line = 0;
        QString reason;
    };
    QList<Rejected> rejected; // rows not imported, with why
};

// Writes the import in one transaction of `data`; the choices of names and the mapping of a generic
// file are remembered in the settings store (in the same transaction). Throws on a fault of the
// input (std::runtime_error naming line and column), on an engine failure and whatever the progress
// throws; the data file is then as it was.
ImportReport importRecords(const ImportFile& file, engine::Database& data, engine::Recordset& store,
                           const SpeciesMatcher& matcher, const ImportOptions& options,
                           const engine::Progress& progress = {});

// What importRecords would report with the same options, without writing anything: the same
// steps, so the records it counts and the texts it cuts are those the import will.
ImportReport previewImport(const ImportFile& file, engine::Database& data, engine::Recordset& store,
                           const SpeciesMatcher& matcher, const ImportOptions& options,
                           const engine::Progress& progress = {});

// The longest name a bird record's English or Latin field holds; a name kept as given that is
// longer is cut (and the cut reported).
constexpr int kNameFieldSize = 40;

// The remembered choices: the alias of every name of the analysis that has one, and the mapping of
// a generic file by its header.
void loadRememberedChoices(engine::Recordset& store, const ImportFile& file, ImportOptions& options,
                           const QList<UnmatchedName>& names);
ColumnMapping rememberedMapping(engine::Recordset& store, const QStringList& header);
// The Latin name remembered for a name of the file, "=" kept as given, "-" skipped; empty when none.
QString rememberedAlias(engine::Recordset& store, const QString& key);

// The report as CSV rows (a header row first), for saving.
QList<QStringList> reportRows(const ImportReport& report);

} // namespace exchange
