#pragma once

#include "CsvExport.h"
#include "FieldRoles.h"
#include "RecordFormat.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

namespace engine {
class Database;
}

namespace exchange {

// Which site records go to eBird.
struct EbirdExportOptions {
    enum class Scope { All, DateRange, Records };
    Scope scope = Scope::All;
    QDate from; // DateRange, both days included
    QDate to;
    QSet<qint64> records; // Records: the RECNOs of the site records the user listed
    // Site records that hold an eBird checklist ID (in the slot of that role or in the eBird table)
    // were uploaded before or came from eBird: left out unless this is set.
    bool includeSubmitted = false;
    // eBird takes files of at most 1,000,000 bytes; a file is split between checklists.
    qint64 maxFileBytes = 1000000;
};

// A site record that was not exported, and why.
struct RefusedRecord {
    qint64 recno = 0;
    QString date;
    QString location;
    QString why;
};

struct EbirdExportResult : ExportOutcome {
    qint64 checklists = 0;
    qint64 submittedLeftOut = 0; // site records left out because they hold an eBird ID
    QList<RefusedRecord> refused;
};

// Writes the site records chosen by `options` in eBird's Record Format (RecordFormat.h): one row per
// bird record, 19 columns, no header, no double quotes or line breaks inside values, CRLF, UTF-8 without a
// byte order mark. Slots are found by `roles`; what eBird told the import of a checklist or bird (the
// eBird tables, ebirdstore) goes out unless the birder changed the slot of its role since, and what
// neither holds comes from the defaults. The protocol is the Record Format's name for it. The
// Latin name of a bird record, or the reference list's (`reference`, may be null) for its English
// name, gives Genus and Species; a number of 0 or none is "X"; dates have four-digit years;
// distances go from km to miles and areas from hectares to acres; a state "US-NC" is "NC" (and
// gives the country when none is set). Site records without a location or with a date that does
// not read, and those without bird records, are refused and listed. `path` is the first file;
// further ones are "name-2.csv", "name-3.csv" beside it. All files are put in place only when every
// one is complete.
EbirdExportResult exportToEbird(engine::Database& data, engine::Database* reference, const FieldRoles& roles,
                                const QString& path, const EbirdExportOptions& options,
                                const ExportProgress& progress = {});

// The slots whose values the Record Format has no column for, by their roles: site slots 1..8
// and the free bird slots 2, 3 and 5 that hold no role, or one it does not carry (county, location
// ID, checklist ID, breeding code). Slot 0 and bird slots 0, 1 and 4 (date, names, number) are
// always carried.
struct SlotsLeftOut {
    QList<int> site;
    QList<int> bird;
};
SlotsLeftOut recordFormatLeavesOut(const FieldRoles& roles);

} // namespace exchange
