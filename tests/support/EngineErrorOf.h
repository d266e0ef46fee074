#pragma once

#include "core/engine/EngineError.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// The text of the EngineError `call` throws; fails the test when it throws none.
inline QString engineErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const engine::EngineError& error) {
        return error.text();
    }
    ADD_FAILURE() << "no engine error";
    return QString();
}

} // namespace testsupport
