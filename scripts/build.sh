#!/usr/bin/env bash
# Builds Avilog32 into build/ and prepares build/run/, the folder the program starts in
# (it holds the reference file BIRDS.XXX, built from the eBird/Clements taxonomy in data/, and the help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# -Werror with the stricter warnings, also in a build/ first configured before they were on.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAVILOG_WERROR=ON >/dev/null
cmake --build build
mkdir -p build/run
refbuild=build/tools/refbuild/avilog32-refbuild
aves=.deps/species/package/data/Vertebrata/Aves
taxonomy=data/eBird_taxonomy_v2025-4.csv

# The species data goes with the program, so that Species Language can build a list in another
# language without the network: the taxonomy, the JSON files and the package's description (name,
# version, licence).
species_version=$(sed -n 's/^ *"version": *"\(.*\)".*/\1/p' .deps/species/package/package.json | head -n 1)
species_version="$species_version $(basename "$taxonomy")"
if [ "$(cat build/run/species/.version 2>/dev/null)" != "$species_version" ]; then
    rm -rf build/run/species
    mkdir -p build/run/species
    cp "$aves"/*.json build/run/species/
    cp .deps/species/package/package.json build/run/species/package.json.txt
    cp "$taxonomy" data/README.md build/run/species/
    echo "$species_version" > build/run/species/.version
fi

# The language of the user's locale (LC_ALL, else LC_MESSAGES, else LANG: "de_DE.UTF-8" is "de"),
# when the species data has names in it; else English.
locale_name=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}
lang=${locale_name%%[_.@]*}
lang=$(echo "$lang" | tr '[:upper:]' '[:lower:]')
case "$lang" in
    ""|c|posix) lang=en ;;
    nb) lang=no ;; # the species data has Norwegian Bokmål mostly as "no"
esac
languages=$("$refbuild" --languages "$aves" "$taxonomy" | cut -f1)
if [ "$lang" != en ] && ! grep -qx -- "$lang" <<<"$languages"; then
    echo "The species data has no names in \"$lang\"; the reference list is in English."
    lang=en
fi

# BIRDS.XXX, in taxonomic order, is rebuilt when the builder, the taxonomy or the locale's language
# changed; a list the user chose with Species Language, and the edits made to it, stay otherwise. The
# English list is kept beside it.
if [ ! -f build/run/BIRDS.XXX ] || [ "$refbuild" -nt build/run/BIRDS.XXX ] || [ "$taxonomy" -nt build/run/BIRDS.XXX ] \
        || [ "$(cat build/run/.birds-language 2>/dev/null)" != "$lang" ]; then
    "$refbuild" --lang "$lang" --species "$aves" "$taxonomy" build/run/BIRDS.XXX
    echo "$lang" > build/run/.birds-language
fi
if [ ! -f build/run/BIRDS-en.XXX ] || [ "$refbuild" -nt build/run/BIRDS-en.XXX ] \
        || [ "$taxonomy" -nt build/run/BIRDS-en.XXX ]; then
    "$refbuild" --lang en --species "$aves" "$taxonomy" build/run/BIRDS-en.XXX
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
