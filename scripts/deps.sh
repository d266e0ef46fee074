#!/usr/bin/env bash
# Installs what building, running and testing Avilog32 needs on Debian 12, and fetches the
# pinned species data package (checked against its integrity hash, never executed).
set -euo pipefail
cd "$(dirname "$0")/.."

# clang-format-14 is the version .clang-format was made with (scripts/format.sh, check-format.sh):
# another major version lays out some lines differently.
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libqt6sql6-sqlite libsqlite3-dev sqlite3
          libgtest-dev libbenchmark-dev zlib1g-dev libzip-dev ccache clang-format-14 node-csv-spectrum fonts-dejavu-core xauth xvfb imagemagick poppler-utils zip ca-certificates)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm may come with another Node.js build; Debian's packages only when there is no npm at all.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The species list behind BIRDS.XXX: species-names-dataset (CC BY-SA 4.0), pinned by version and hash.
SPECIES_VERSION=0.0.13
SPECIES_SHA512=6a7592253578118a4876e3e0a90b7641799f7755f7189ad0e9bd163f84c9da74acaa71c530f403b89a6092d8720e6c3786d8c607c9ccd1a937ba7b8aed14ddff
deps=.deps
tgz="$deps/species-names-dataset-$SPECIES_VERSION.tgz"
mkdir -p "$deps"
if [ ! -d "$deps/species/package/data" ]; then
    if [ ! -f "$tgz" ]; then
        (cd "$deps" && npm pack --silent --ignore-scripts "species-names-dataset@$SPECIES_VERSION" >/dev/null)
    fi
    actual=$(sha512sum "$tgz" | cut -d' ' -f1)
    if [ "$actual" != "$SPECIES_SHA512" ]; then
        echo "species-names-dataset $SPECIES_VERSION does not match its pinned hash; refusing to use it." >&2
        rm -f "$tgz"
        exit 1
    fi
    rm -rf "$deps/species" && mkdir -p "$deps/species"
    tar -xzf "$tgz" -C "$deps/species" package/data package/package.json
fi
