#!/usr/bin/env bash
# Fuzzes the map component: builds the libFuzzer target in its own clang
# tree (build-fuzz) and runs it for a bounded time, starting from the seed
# corpus in tests/fuzz/corpus. Fails on any finding: a broken invariant, a
# crash, a sanitizer report, a hang (10 s per input) or a memory blow-up.
#
#   scripts/fuzz.sh            about a minute, as ./test runs it
#   scripts/fuzz.sh 3600       an hour
#   scripts/fuzz.sh 3600 -jobs=2 -workers=2
#                              an hour on two cores (extra arguments go to
#                              the fuzzer as they are)
#
# New inputs the fuzzer finds go to build-fuzz/corpus (kept between runs, so
# a longer run picks up where the last one stopped); a finding is written to
# build-fuzz/artifacts/ and can be replayed with
#   build-fuzz/tests/fuzz/mapgame_fuzz build-fuzz/artifacts/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

seconds="${1:-60}"
[ $# -gt 0 ] && shift

# Every library with coverage and the sanitizers; only the fuzz target links
# libFuzzer's main.
CXX=clang++ cmake -S . -B build-fuzz -DMAPGAME_BUILD_FUZZERS=ON -DMAPGAME_BUILD_TESTS=OFF \
    -DMAPGAME_BUILD_BENCH=OFF -DMAPGAME_BUILD_PROGRAM=OFF -DMAPGAME_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target mapgame_fuzz -j"$(nproc)"
# The component fuzzed as a model: no window system in it.
cmake -DBINARY=build-fuzz/tests/fuzz/mapgame_fuzz -DNM=nm -DREADELF=readelf \
    -P tests/package/BinaryFreeOfSDL.cmake

mkdir -p build-fuzz/corpus build-fuzz/artifacts
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
# libFuzzer exits non-zero on any finding; its last lines give the number of
# runs and the time.
build-fuzz/tests/fuzz/mapgame_fuzz build-fuzz/corpus tests/fuzz/corpus \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$@"
