#!/usr/bin/env bash
# Builds Avilog32 and runs every test (widget tests on Qt's offscreen platform), then builds the same
# tests with AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh, into build-asan/)
# and runs them again: a memory fault, undefined behaviour or a leak fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/check-sources.sh
./scripts/build.sh
# After the build, which installs the pinned clang-format with the other packages.
./scripts/check-format.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)
./scripts/sanitize.sh
