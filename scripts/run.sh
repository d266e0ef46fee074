#!/usr/bin/env bash
# Builds Avilog32 and starts it in build/run/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
cd build/run
exec ../src/app/avilog32
