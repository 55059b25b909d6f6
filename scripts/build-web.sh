#!/usr/bin/env bash
# Installs what the web build needs, builds SDL2 for it from Debian's source
# (once; kept in build-web/sdl2/prefix) and the program as a page:
# build-web/index.html with mapgame.js and mapgame.wasm.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages cmake make emscripten node-acorn python3
scripts/sdl-from-source.sh emscripten build-web/sdl2/prefix
cmake --preset web >/dev/null
cmake --build build-web -j2
