/*
 * Converts ProgramState to and from its name through the single table kNames, so both directions
 * stay in step.
 */
#include "ProgramState.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<ProgramState, const char*>, 4> kNames{{
    {ProgramState::Closed, "CLOSED"},
    {ProgramState::NoData, "NODATA"},
    {ProgramState::Data, "DATA"},
    {ProgramState::AddEdit, "ADDEDIT"},
}};

} // namespace

QString programStateText(ProgramState state)
{
    for (const auto& [value, name] : kNames) {
        if (value == state)
            return QLatin1String(name);
    }
    return QString();
}

std::optional<ProgramState> programStateFromText(const QString& text)
{
    // The comparison is case-sensitive: "data" gives no state, only "DATA" does.
    for (const auto& [value, name] : kNames) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}
