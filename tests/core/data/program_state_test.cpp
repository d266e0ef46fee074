#include "core/data/ProgramState.h"

#include <gtest/gtest.h>

namespace {

// The names are those of the state tables; each state reads back from its own name.
TEST(ProgramState, EachStateHasItsNameAndReadsBackFromIt)
{
    const struct {
        ProgramState state;
        const char* name;
    } cases[] = {
        {ProgramState::Closed, "CLOSED"},
        {ProgramState::NoData, "NODATA"},
        {ProgramState::Data, "DATA"},
        {ProgramState::AddEdit, "ADDEDIT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(programStateText(c.state).toStdString(), c.name);
        EXPECT_EQ(programStateFromText(QString::fromLatin1(c.name)), c.state);
    }
}

// Only the exact names are states: no other letter case, no blanks, no part of a name.
TEST(ProgramState, OtherTextsAreNoState)
{
    for (const char* text : {"", "closed", "Data", " DATA", "DATA ", "NO DATA", "ADD", "EDIT", "SOMETHING"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(programStateFromText(QString::fromLatin1(text)).has_value());
    }
}

} // namespace
