#!/usr/bin/env bash
# Shared by format.sh and check-format.sh: the clang-format that .clang-format was made with, and
# every C++ file of src, tests, bench and tools (not the fuzz corpus, which holds inputs, not code).
# Sourced, not run.
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
    echo "$CLANG_FORMAT is missing: ./scripts/deps.sh installs it (or set CLANG_FORMAT to another)." >&2
    exit 2
fi
mapfile -t cxx_files < <(find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' \) \
    -not -path 'tests/fuzz/corpus/*' | LC_ALL=C sort)
