#!/usr/bin/env bash
# Makes docs/screenshot.png: the shipped program in a virtual X display
# (Xvfb), scrolled a few cells with the arrow keys (xdotool), its window
# captured with ImageMagick's import. The map is random, so every run gives
# another picture.
#   scripts/screenshot.sh [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xdotool imagemagick x11-utils
out="${1:-docs/screenshot.png}"
cmake --preset release >/dev/null
cmake --build build -j2 --target mapgame

# A free display number.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb_pid=$!
program_pid=""
cleanup() {
    # The program first (SIGTERM closes it), then its X server.
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

./build/mapgame &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5
# A few cells right and down, so the picture is not the map's corner.
for key in Right Down; do
    xdotool keydown "$key"
    sleep 0.08
    xdotool keyup "$key"
done
sleep 0.5
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "wrote $out ($(identify -format '%w x %h' "$out"))"
