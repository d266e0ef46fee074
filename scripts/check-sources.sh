#!/usr/bin/env bash
# Every source file of the tree is named in a CMakeLists.txt of its folder or a folder above it:
# the build lists its sources one by one, so a file left out would be silently not built or tested.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
while IFS= read -r file; do
    dir=$(dirname "$file")
    name=$(basename "$file")
    found=no
    while :; do
        if [ -f "$dir/CMakeLists.txt" ] && grep -q -- "${file#"$dir"/}" "$dir/CMakeLists.txt"; then
            found=yes
            break
        fi
        [ "$dir" = . ] && break
        dir=$(dirname "$dir")
    done
    if [ "$found" = no ]; then
        echo "Not in any CMakeLists.txt: $file ($name)"
        missing=1
    fi
done < <(find src tools tests bench -name '*.cpp' -not -path 'tests/fuzz/corpus/*' | sort)
exit $missing
