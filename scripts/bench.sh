#!/usr/bin/env bash
# Builds Avilog32 and runs the benchmark program; the arguments go to it (see bench/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec build/bench/avilog32-bench --reference build/run/BIRDS.XXX "$@"
