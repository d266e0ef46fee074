// A libFuzzer target: FUZZ_CHECK names the check of FuzzChecks.h it runs (see tests/fuzz/CMakeLists.txt).
// Built by scripts/fuzz.sh.
#include "FuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string fault = fuzzchecks::FUZZ_CHECK(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
