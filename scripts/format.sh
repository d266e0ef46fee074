#!/usr/bin/env bash
# Lays out every C++ file of src, tests, bench and tools as .clang-format says, in place.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/format-files.sh
"$CLANG_FORMAT" --style=file -i "${cxx_files[@]}"
echo "Formatted ${#cxx_files[@]} files with $("$CLANG_FORMAT" --version)."
