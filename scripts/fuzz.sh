#!/usr/bin/env bash
# Fuzzes the SQL dialect translator, LIKE, the date parser, the CSV reader, the .zip reader and the
# import's analysis for SECONDS each (default 60): builds the libFuzzer targets of tests/fuzz with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/, runs them, and copies every input that failed into tests/fuzz/corpus/<target>/, where
# fuzz_corpus_test replays it on every test run. The inputs the fuzzer found interesting are kept in
# build-fuzz/grown/<target>/ for the next run. Exits 1 when an input failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
./scripts/deps.sh

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if ! command -v clang++ >/dev/null 2>&1; then
    echo "Installing clang"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang >/dev/null
fi
# libFuzzer's runtime comes with clang's runtime libraries, a package of their own on newer releases.
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
        | clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
    version=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
    echo "Installing libFuzzer (libclang-rt-$version-dev)"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "libclang-rt-$version-dev" >/dev/null
fi

# clang warns about other things than GCC, which the plain build's -Werror is checked with: a new
# clang warning does not stop the fuzzing.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DWITH_ASAN=ON -DAVILOG_FUZZ=ON -DAVILOG_WERROR=OFF >/dev/null
targets=(dialect like dates csv zip import)
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

failed=0
for target in "${targets[@]}"; do
    grown=build-fuzz/grown/$target
    crashes=build-fuzz/crashes/$target
    mkdir -p "$grown" "$crashes"
    echo "== fuzz_$target for $seconds s"
    # Fork mode goes on after a failure, so one run finds more than the first fault; each failing
    # input is written to $crashes, named by its hash.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "build-fuzz/tests/fuzz/fuzz_$target" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -max_len=1024 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/" "$grown" "tests/fuzz/corpus/$target" \
        >"build-fuzz/fuzz_$target.log" 2>&1 || true
    grep -E "^(#[0-9]+.*DONE|INFO: fuzzed for|INFO: exiting|==[0-9]+==ERROR|SUMMARY)" "build-fuzz/fuzz_$target.log" \
        | sort | uniq -c | head -n 20 || true
    for input in "$crashes"/*; do
        [ -f "$input" ] || continue
        name=$(basename "$input")
        if [ ! -f "tests/fuzz/corpus/$target/$name" ]; then
            cp "$input" "tests/fuzz/corpus/$target/$name"
            echo "failing input: tests/fuzz/corpus/$target/$name"
        fi
        failed=1
    done
done
[ "$failed" -eq 0 ] && echo "No failing input." || echo "Failing inputs were added to tests/fuzz/corpus/."
exit "$failed"
