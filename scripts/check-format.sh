#!/usr/bin/env bash
# Fails, naming each file, when scripts/format.sh would change a C++ file of src, tests, bench or
# tools. Nothing is written.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/format-files.sh
# --dry-run reports each place as "file:line:column: error: ..."; the files are what a contributor needs.
report=$("$CLANG_FORMAT" --style=file --dry-run --Werror "${cxx_files[@]}" 2>&1 >/dev/null) && status=0 || status=$?
changed=$(grep -oE '^[^:[:space:]]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | LC_ALL=C sort -u || true)
if [ -n "$changed" ]; then
    echo "These files are not laid out as .clang-format says; ./scripts/format.sh lays them out:"
    sed 's/^/  /' <<<"$changed"
    echo "($(wc -l <<<"$changed") of ${#cxx_files[@]} files)"
    exit 1
fi
if [ "$status" -ne 0 ]; then
    # clang-format itself failed (an unreadable file, a bad .clang-format): show what it said.
    echo "$report" >&2
    exit "$status"
fi
echo "All ${#cxx_files[@]} files are laid out as .clang-format says."
