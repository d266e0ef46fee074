#pragma once

#include "FieldRoles.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// eBird's files, as the export writes them and the import reads them: the columns of the Record
// Format (the file eBird takes for upload: 19 columns by position, no header, one row per bird) and
// the converters between a column's text and a field of the data file. The export and the import
// use the one table, so that what one writes the other reads back.
namespace exchange::ebird {

// How a column's text becomes a field: as it stands (Text), or through one of the converters below.
// The download's columns (the import's own table) use the same kinds.
enum class Kind {
    Text,
    Id,         // the checklist ID
    Date,       // into site slot 0
    Time,       // "HH:MM"
    Count,      // into bird slot 4; "X" is 0
    Complete,   // "Y" or "N"
    Miles,      // km in the data file
    Acres,      // hectares in the data file
    Common,     // the English name, bird slot 0
    Scientific, // the Latin name, bird slot 1
    Genus,      // the Latin name's first word
    Species,    // ... and its second
    State,      // "US-NC": the state, and the country before the dash
    Drop        // read and left out
};

// Whether a column belongs to the checklist (the site record) or to the row (the bird record).
enum class Level { Checklist, Row };

struct RecordColumn {
    QString name; // as eBird's template names it
    Level level;
    Kind kind;
    Role role = Role::None; // the role of the slot it comes from and goes to, if any
};

// The 19 columns of the Record Format, in their order.
const QList<RecordColumn>& recordColumns();

// A value as eBird takes it: double quotes become single ones, line breaks and tabs blanks.
QString clean(const QString& value);
// "Turdus migratorius" from "Turdus migratorius", "Columba livia (Feral Pigeon)",
// "Pachycephala pectoralis [pectoralis Group]", "Motacilla alba alba": genus and species, or two
// empty texts when the name has fewer than two words.
QPair<QString, QString> genusAndSpecies(const QString& latin);
// "X" for 0, none or a text that is no count (countFromFile); whole numbers without decimals.
QString count(const QString& number);
// The largest number of birds a count can be; a larger one is a mistake of the file.
constexpr double kMaxCount = 1e9;
// The number of birds a file gives: "X" is 0, digits (with decimals) up to kMaxCount are themselves;
// None for anything else ("1e20", "inf", "-3", a number past kMaxCount). An empty text is no
// number either: the caller decides what an empty column means.
std::optional<double> countFromFile(const QString& text);
// "18:08" from "18:08", "6:08 PM", "06:08 pm", "1808" (engine::dates::parseTimeOfDay); empty when
// the text is no time of day.
QString time24(const QString& text);
// The date of a Record Format row, "MM/DD/YYYY".
QString recordDate(const QDate& date);
// A number with at most three decimals and no trailing zeros: "3.107", "1", "0.5".
QString decimals(double value);
// Miles from km, acres from hectares, and back: at most three decimals, empty for an empty or bad
// value.
QString kmToMiles(const QString& km);
QString hectaresToAcres(const QString& hectares);
QString milesToKm(const QString& miles);
QString acresToHectares(const QString& acres);
// "NC" from "US-NC" (the country "US" to `country` when given), unchanged otherwise.
QString stateCode(const QString& state, QString* country = nullptr);
// "Y" or "N" from a flag as users type it (Y, yes, 1, -1, true, complete...).
QString yesNo(const QString& flag);
// The Record Format's protocol for a download's ("eBird - Traveling Count" is "Traveling", "eBird -
// Casual Observation" "Incidental"); any other text as it stands, trimmed.
QString protocolName(const QString& protocol);
// "Y" or "N" from a file's "Y", "1", "N", "0"; anything else as it stands.
QString completeFromFile(const QString& text);

// The converters of a column's kind: the text the file gets for a value of the data file, and the
// value a text of the file gives back. Text, and a kind whose value is made elsewhere (names,
// count, date), is cleaned on the way out and kept as it stands on the way in; a time that does not
// read is kept as given on the way in.
QString toFile(Kind kind, const QString& value);
QString fromFile(Kind kind, const QString& text);

} // namespace exchange::ebird
