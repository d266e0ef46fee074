#pragma once

#include <functional>

namespace engine {

// Told how far a long piece of work has got, as a fraction from 0 to 1, so that a window can show
// it. It may throw to stop the work: the work then ends as a failure does, and leaves nothing half
// written.
using Progress = std::function<void(double fraction)>;

} // namespace engine
