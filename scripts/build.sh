#!/usr/bin/env bash
# Builds Avilog32 into build/ and prepares build/run/, the folder the program starts in
# (it holds the reference file BIRDS.XXX and the help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
mkdir -p build/run
if [ ! -f build/run/BIRDS.XXX ] || [ build/tools/refbuild/avilog32-refbuild -nt build/run/BIRDS.XXX ]; then
    rm -f build/run/BIRDS.XXX
    build/tools/refbuild/avilog32-refbuild .deps/species/package/data/Vertebrata/Aves build/run/BIRDS.XXX
fi
[ -d help ] && cp -r help/. build/run/
# A desktop entry that starts the program in build/run/, beside BIRDS.XXX and the help.
cat > build/run/avilog32.desktop <<ENTRY
[Desktop Entry]
Type=Application
Name=Avilog32
Comment=A birder's log of outings and the birds seen on them
Exec="$PWD/build/src/app/avilog32"
Path=$PWD/build/run
Icon=$PWD/build/run/avilog32.png
Terminal=false
Categories=Education;
ENTRY
