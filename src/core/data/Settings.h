#pragma once

#include "core/engine/Recordset.h"
#include "core/engine/Value.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace engine {
class Database;
}

// The settings store: rows VAR/VAL of table VARS in the open data file, read and written through
// the table-type recordset VarsRs (current index IVAR).
namespace settings {

// GetVariable: the value of `key`, or Null when the key has no row.
engine::Value GetVariable(engine::Recordset& store, const QString& key);

// PutVariable: changes the first row with `key`, or adds one.
void PutVariable(engine::Recordset& store, const QString& key, const QString& value);

// A failure inside GetVariable or PutVariable ends the program after its message ("Get Variable"
// or "Put Variable" is the title). The windows install the handler that shows the message and
// ends the program; when no handler is installed, or the handler returns, the EngineError is
// thrown on to the caller. A pending AddNew or Edit of the store is cancelled before the handler
// runs, so nothing of a failed write lands.
using FailureHandler = std::function<void(const QString& title, const QString& text)>;
void setFailureHandler(FailureHandler handler);

// Sizes, in twips, that some defaults depend on. Positions computed from them are written as whole
// numbers of twips (half a twip from halving an odd screen size is dropped).
struct ScreenMetrics {
    int screenWidth = 0;
    int screenHeight = 0;
    int birdWindowWidth = 6300; // the bird window's size at this moment
    int birdWindowHeight = 3495;
};

// The 120 default rows, in the order they are written.
QList<QPair<QString, QString>> defaultSettings(const ScreenMetrics& metrics);

// Writes the defaults (used when the store has no rows), in one transaction on `db`, the data file
// that holds the store: all 120 rows land, or none. A failure is an EngineError for the caller,
// which is opening the file; it does not end the program as a failed PutVariable does.
void writeDefaultSettings(engine::Database& db, engine::Recordset& store, const ScreenMetrics& metrics);
// The same row by row, each row committed on its own; slower, and a failure part way leaves a
// partial store. Prefer the form above.
void writeDefaultSettings(engine::Recordset& store, const ScreenMetrics& metrics);

// The plain number-to-text form of settings values: "100", "-1", "2.5".
QString numberText(double value);

// A flag value ("-1", "True" in any letter case, or any value that reads as a non-zero number) as
// true; Null, "0", "False" and other texts false.
bool isTrue(const engine::Value& value);

} // namespace settings
