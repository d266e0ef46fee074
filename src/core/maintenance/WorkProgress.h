#pragma once

#include "core/engine/Progress.h"

namespace maintenance {

// The progress of one step of a longer piece of work: the step's own fraction, from 0 to 1, is
// shown as the part from `from` to `to` of the whole.
inline engine::Progress stepProgress(const engine::Progress& whole, double from, double to)
{
    if (!whole)
        return {};
    return [whole, from, to](double fraction) { whole(from + fraction * (to - from)); };
}

} // namespace maintenance
