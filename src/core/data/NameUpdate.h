#pragma once

#include "NameMatch.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {
class Database;
}

// Bringing the species names of a log kept with an earlier reference list up to the current one:
// the name pairs of its bird records (English in f0, Latin in f1) that the list does not hold, with
// the current name proposed for each, and the renaming of the records the user accepts.
namespace species {

struct OldName {
    QString english;
    QString latin;
    int records = 0;   // bird records that bear the pair (letter case aside)
    Proposal proposal; // the current name, or ProposalKind::None
};

// Every pair of the data file's bird records that `matcher`'s list does not hold, most records
// first, then by English name. Records without either name are passed over.
QList<OldName> namesNotOnList(engine::Database& data, const SpeciesMatcher& matcher);

struct Rename {
    QString english; // the pair as namesNotOnList gave it
    QString latin;
    Species to; // the current entry
};

struct RenameResult {
    QString fromEnglish;
    QString fromLatin;
    QString toEnglish;
    QString toLatin;
    qint64 records = 0;
};

// Gives the records of each pair the current names, all in one transaction: a failure changes
// nothing (the engine's error is thrown). Returns what was changed, one row per rename.
QList<RenameResult> renameRecords(engine::Database& data, const QList<Rename>& renames);

// The report as rows for a CSV file, with a header row.
QList<QStringList> renameReportRows(const QList<RenameResult>& results);

// "same scientific name", "genus moved", "same English name" or "none".
QString proposalText(ProposalKind kind);

} // namespace species
