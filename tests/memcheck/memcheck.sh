#!/usr/bin/env bash
# The whole program under valgrind's memcheck, in a real window: a private
# Xvfb, build/mapgame started under valgrind, a direction key held for a
# moment and a click on the map with xdotool, then SIGTERM, which the
# program takes as a close request. Fails on any invalid access, use of
# uninitialised memory or definite leak; tests/memcheck/sdl.supp holds only
# what SDL, the X libraries and the GL drivers themselves leave.
#
#   tests/memcheck/memcheck.sh [path/to/mapgame]
#
# Without an argument it builds (or reuses) the Release tree's build/mapgame,
# which has no sanitizers (valgrind cannot run a program built with them).
# SDL's software renderer keeps the run quick under valgrind; set
# SDL_RENDER_DRIVER=opengl to check the OpenGL path (much slower). The log is
# kept in build/memcheck.log. Exit status: 0 clean, 1 findings or failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
source scripts/packages.sh
ensure_packages valgrind xvfb xdotool

program="${1:-}"
if [ -z "$program" ]; then
    cmake --preset release >/dev/null
    cmake --build build --target mapgame -j"$(nproc)" >/dev/null
    program=build/mapgame
fi
if ldd "$program" 2>/dev/null | grep -q "libasan\|libubsan"; then
    echo "memcheck: $program is built with sanitizers; valgrind needs a plain build" >&2
    exit 1
fi
log="$(dirname "$program")/memcheck.log"

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "memcheck: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11
export SDL_RENDER_DRIVER="${SDL_RENDER_DRIVER:-software}"

start=$(date +%s)
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --track-origins=yes --keep-debuginfo=yes --error-exitcode=99 \
    --suppressions="$root/tests/memcheck/sdl.supp" --gen-suppressions=all \
    --log-file="$log" "$program" &
app_pid=$!

# The window appears once the program is up (slowly, under valgrind).
wid="$(timeout 120 xdotool search --sync --name '^Form1$' | head -n1)" || {
    echo "memcheck: the window did not appear" >&2; exit 1; }
sleep 2
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool keydown Right
sleep 3
xdotool keyup Right
xdotool keydown Down
sleep 1
xdotool keyup Down
xdotool mousemove --window "$wid" 100 80 click 1
sleep 1

kill -TERM "$app_pid"
status=0
for _ in $(seq 600); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "memcheck: the program did not end within 60 s of SIGTERM" >&2
    exit 1
fi
wait "$app_pid" || status=$?
app_pid=""
took=$(( $(date +%s) - start ))

summary="$(grep -E "ERROR SUMMARY|definitely lost" "$log" | sed 's/^==[0-9]*== //' || true)"
echo "memcheck: $program ran ${took} s under valgrind, exit status $status"
echo "$summary"
if [ "$status" -ne 0 ]; then
    echo "memcheck: findings (or a failed exit) - see $log" >&2
    exit 1
fi
grep -q "ERROR SUMMARY: 0 errors" "$log" || { echo "memcheck: errors in $log" >&2; exit 1; }
echo "memcheck: clean"
