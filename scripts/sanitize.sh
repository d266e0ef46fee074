#!/usr/bin/env bash
# Builds Avilog32 with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs every
# test there (widget tests on Qt's offscreen platform). Any report fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# Light optimisation and line tables only: the reports name file and line, and the build stays quick.
# The sanitizers' instrumentation makes GCC warn where the plain build does not (and never about our
# code's faults): warnings do not stop this build; scripts/build.sh holds the line on them.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE= "-DCMAKE_CXX_FLAGS=-O1 -g1" -DWITH_ASAN=ON -DAVILOG_WERROR=OFF >/dev/null
cmake --build build-asan -j2
cd build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$PWD/../tests/sanitize/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
