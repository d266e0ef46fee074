#pragma once

#include <QString>

#include <optional>

// The state the program is in (AppState), set through SetAppState of the site window. The bird
// window's SetBirdState uses the same states for its own enabling (all but Closed).
enum class ProgramState {
    Closed,  // "CLOSED": no data file open
    NoData,  // "NODATA": a data file is open and the site index shows no site record
    Data,    // "DATA": site records are shown
    AddEdit, // "ADDEDIT": a record is being added or edited
};

// The state's name: "CLOSED", "NODATA", "DATA" or "ADDEDIT".
QString programStateText(ProgramState state);
// The state of a name, which must be written exactly as programStateText writes it; empty for any
// other text.
std::optional<ProgramState> programStateFromText(const QString& text);
