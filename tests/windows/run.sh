#!/usr/bin/env bash
# The Windows stage of ./test: installs what it needs, builds SDL2 for
# mingw-w64 from Debian's source package (once: cached in build-windows/sdl2),
# builds the shipped program and libraries (preset windows, build-windows)
# and the tests (preset windows-test, build-windows-test), and runs the
# Windows tests under Wine (CTest; arguments go to CTest). Prints how long
# each step took.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" g++-mingw-w64-x86-64 wine64 googletest dpkg-dev \
    xvfb xdotool x11-utils imagemagick python3

quietly() { "$@" >/dev/null; }
timed() {
    local what=$1 started=$SECONDS
    shift
    "$@"
    echo "windows: $what took $((SECONDS - started)) s"
}
timed "SDL2 for mingw-w64" scripts/sdl-from-source.sh mingw build-windows/sdl2
for preset in windows windows-test; do
    timed "configuring $preset" quietly cmake --preset "$preset"
done
timed "building the program" cmake --build build-windows -j2
timed "building the tests" cmake --build build-windows-test -j2
status=0
timed "testing under Wine" ctest --test-dir build-windows-test --output-on-failure -j2 "$@" ||
    status=$?
# What is left of the prefix's Wine session ends with the stage.
WINEPREFIX="$PWD/build-windows-test/wine" tests/windows/wine.sh --end
exit "$status"
