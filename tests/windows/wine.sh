#!/usr/bin/env bash
# Runs a Windows program under Debian's wine64 in the tests' own Wine prefix:
#   tests/windows/wine.sh [--exec] PROGRAM.exe [ARGUMENTS...]
#   tests/windows/wine.sh --end    ends the prefix's Wine session, if any
# The prefix is $WINEPREFIX, else build-windows-test/wine. It is made on first use
# (10 to 20 s), once even when several tests start together. Wine's own
# messages are off; the program's status is this script's status.
#
# Wine's background processes (services, devices, desktop) are started by
# the first program of a session and inherit its output, so a reader that
# waits for the end of that output would wait for them too. By default the
# program's output is therefore collected in files and copied out when it
# ends. With --exec the script becomes the program itself (same process id,
# output not collected), for drivers that wait for the process.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build-windows-test/wine}"
export WINEDEBUG=-all
# No offer to install Wine's .NET and HTML engines, no menu entries written
# for the desktop outside the prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || { echo "$0: $wine is missing (apt-get install wine64)" >&2; exit 127; }
if [ "${1:-}" = "--end" ]; then
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    exit 0
fi
direct=false
if [ "${1:-}" = "--exec" ]; then
    direct=true
    shift
fi
[ $# -ge 1 ] || { echo "usage: $0 [--exec] PROGRAM.exe [ARGUMENTS...]" >&2; exit 2; }

if [ ! -f "$WINEPREFIX/.made" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.made" ]; then
            rm -rf "$WINEPREFIX"
            # Made without a display: nothing of it is shown.
            DISPLAY= "$wine" wineboot --init </dev/null >/dev/null 2>&1 || true
            "$wineserver" -w
            [ -f "$WINEPREFIX/system.reg" ] || { echo "$0: wineboot made no prefix" >&2; exit 1; }
            touch "$WINEPREFIX/.made"
        fi
    ) 9>"$WINEPREFIX.lock"
fi

$direct && exec "$wine" "$@"

out="$(mktemp)"
err="$(mktemp)"
status=0
"$wine" "$@" >"$out" 2>"$err" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' TERM INT HUP
while true; do
    status=0
    wait "$pid" || status=$?
    kill -0 "$pid" 2>/dev/null || break # not a signal to this script
done
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$status"
