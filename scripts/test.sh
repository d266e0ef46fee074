#!/usr/bin/env bash
# Builds Avilog32 and runs every test (widget tests on Qt's offscreen platform), then runs them all
# again built with AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh, build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)
./scripts/sanitize.sh
