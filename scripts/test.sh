#!/usr/bin/env bash
# Builds Avilog32 and runs every test (widget tests on Qt's offscreen platform). The same tests
# built with AddressSanitizer and UndefinedBehaviorSanitizer run with scripts/sanitize.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/check-sources.sh
./scripts/build.sh
# After the build, which installs the pinned clang-format with the other packages.
./scripts/check-format.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
