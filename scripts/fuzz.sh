#!/usr/bin/env bash
# Fuzzes the map component, its map file and the Tiled reader: builds the
# libFuzzer targets in their own clang tree (build-fuzz) and runs each for a
# bounded time:
#   mapgame_fuzz    the component as a model, from tests/fuzz/corpus
#   exactview_fuzz  its exact view, from tests/fuzz/corpus-exactview
#   mapfile_fuzz    TMapGame::LoadMap / SaveMap on the component's map file
#   tiled_tmx_fuzz  the Tiled reader on TMX maps
#   tiled_tmj_fuzz  the Tiled reader on JSON maps
# The last three start from seeds written by fuzz_seeds with the tests' own
# writers of those files (build-fuzz/seeds/). Fails on any finding: a broken
# invariant, a crash, a sanitizer report, a hang (10 s per input) or a
# memory blow-up.
#
#   scripts/fuzz.sh            about a minute each, as ./test runs it
#   scripts/fuzz.sh 3600       an hour each
#   scripts/fuzz.sh 3600 -jobs=2 -workers=2
#                              an hour each on two cores (extra arguments go
#                              to the fuzzers as they are)
#   FUZZ_TARGETS="tiled_tmx_fuzz" scripts/fuzz.sh 600
#                              one target only
#
# New inputs the fuzzers find go to build-fuzz/corpus (mapgame_fuzz) and
# build-fuzz/corpus-<target> (kept between runs, so a longer run picks up
# where the last one stopped); a finding is written to build-fuzz/artifacts/
# and can be replayed with
#   build-fuzz/tests/fuzz/<target> build-fuzz/artifacts/crash-...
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
targets="${FUZZ_TARGETS:-mapgame_fuzz exactview_fuzz mapfile_fuzz tiled_tmx_fuzz tiled_tmj_fuzz}"
# shellcheck disable=SC2086
cmake --build build-fuzz --target $targets fuzz_seeds -j"$(nproc)"
# The component fuzzed as a model: no window system in it.
for target in $targets; do
    case "$target" in tiled_*) continue ;; esac
    cmake -DBINARY=build-fuzz/tests/fuzz/$target -DNM=nm -DREADELF=readelf \
        -P tests/package/BinaryFreeOfSDL.cmake
done

seeds=build-fuzz/seeds
rm -rf "$seeds"
build-fuzz/tests/fuzz/fuzz_seeds "$seeds/mapfile" "$seeds/tmx" "$seeds/tmj" "$seeds/tilesets"
# The Tiled inputs are read as if they lay beside the seeds' tilesets.
export TILED_FUZZ_DIR="$seeds/tilesets"

mkdir -p build-fuzz/artifacts
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
# libFuzzer exits non-zero on any finding; its last lines give the number of
# runs and the time.
for target in $targets; do
    case "$target" in
    mapgame_fuzz) corpus=build-fuzz/corpus seed=tests/fuzz/corpus max_len=4096 ;;
    exactview_fuzz) corpus=build-fuzz/corpus-$target seed=tests/fuzz/corpus-exactview max_len=1024 ;;
    mapfile_fuzz) corpus=build-fuzz/corpus-$target seed=$seeds/mapfile max_len=4096 ;;
    tiled_tmx_fuzz) corpus=build-fuzz/corpus-$target seed=$seeds/tmx max_len=8192 ;;
    tiled_tmj_fuzz) corpus=build-fuzz/corpus-$target seed=$seeds/tmj max_len=8192 ;;
    *) echo "unknown fuzz target $target" >&2; exit 2 ;;
    esac
    mkdir -p "$corpus"
    echo "== $target: $seconds s"
    build-fuzz/tests/fuzz/$target "$corpus" "$seed" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
        -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$@"
done
