#pragma once

#include "core/engine/Recordset.h"
#include "core/engine/Value.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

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
// thrown on to the caller.
using FailureHandler = std::function<void(const QString& title, const QString& text)>;
void setFailureHandler(FailureHandler handler);

// Sizes, in twips, that some defaults depend on.
struct ScreenMetrics {
    int screenWidth = 0;
    int screenHeight = 0;
    int birdWindowWidth = 6300;  // the bird window's size at this moment
    int birdWindowHeight = 3495;
};

// The 120 default rows, in the order they are written.
QList<QPair<QString, QString>> defaultSettings(const ScreenMetrics& metrics);

// Writes the defaults with PutVariable (used when the store has no rows).
void writeDefaultSettings(engine::Recordset& store, const ScreenMetrics& metrics);

// The plain number-to-text form of settings values: "100", "-1", "2.5".
QString numberText(double value);

// A flag value ("-1", or any value that reads as a non-zero number) as true; Null and "0" false.
bool isTrue(const engine::Value& value);

} // namespace settings
