#!/usr/bin/env bash
# Builds SDL2 for the browser (Emscripten, static) from Debian's own source
# package, of the version the desktop build links (libsdl2-dev), and installs
# it into CACHE/prefix (default build-web/sdl2/prefix); the web build finds
# it there. A finished build of the same version by the same script is kept:
# then nothing is fetched or built. Installs what it uses (root or sudo).
#
# The source comes through apt: when no deb-src entry offers that version,
# one is added beside the machine's own Debian entries, with their URIs,
# suites and components, and apt's lists are updated once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=$(mkdir -p "${1:-$root/build-web/sdl2}" && cd "${1:-$root/build-web/sdl2}" && pwd)
source "$root/scripts/packages.sh"
ensure_packages libsdl2-dev emscripten node-acorn dpkg-dev cmake make
# Emscripten's optimizer needs acorn, which Debian keeps here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
version=$(dpkg-query -W -f='${Version}' libsdl2-dev)
key="libsdl2 $version $(sha256sum "$0" | cut -c1-16)"
stamp="$cache/prefix/built-from"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
    exit 0
fi

source_offered() {
    apt-cache showsrc libsdl2 2>/dev/null | grep -qx "Version: $version"
}

# The active Debian entries (those signed with Debian's archive key, or with
# no key of their own) again, as deb-src entries.
debian_source_entries() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
        {
            types = ""; enabled = "yes"; signed = ""; body = ""
            for (i = 1; i <= NF; i++) {
                line = $i
                if (line ~ /^[ \t]*#/) continue
                if (tolower(line) ~ /^types:/) { types = line; continue }
                if (tolower(line) ~ /^enabled:/) enabled = tolower(line)
                if (tolower(line) ~ /^signed-by:/) signed = line
                body = body line "\n"
            }
            if (types !~ /[ \t:]deb([ \t]|$)/ || enabled ~ /no/) next
            if (signed != "" && signed !~ /debian-archive-keyring/) next
            printf "Types: deb-src\n%s\n", body
        }' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '/^[ \t]*deb[ \t]/ {
            if ($2 ~ /^\[/ && $0 ~ /signed-by=/ && $0 !~ /debian-archive-keyring/) next
            sub(/^[ \t]*deb/, "Types: deb-src"); print_oneline($0)
        }
        function print_oneline(s,    n, f, i, opts, rest) {
            # Types: deb-src [options] URI suite components...
            sub(/^Types: deb-src[ \t]+/, "", s)
            opts = ""
            if (s ~ /^\[/) { opts = substr(s, 2, index(s, "]") - 2); s = substr(s, index(s, "]") + 1) }
            n = split(s, f, /[ \t]+/)
            i = (f[1] == "") ? 2 : 1
            printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", f[i], f[i + 1]
            for (i = i + 2; i <= n; i++) printf " %s", f[i]
            printf "\n"
            if (opts ~ /signed-by=/) { sub(/.*signed-by=/, "", opts); sub(/[ \t].*/, "", opts); printf "Signed-By: %s\n", opts }
            printf "\n"
        }' "$file"
    done
}

if ! source_offered; then
    entries=$(debian_source_entries)
    if [ -z "$entries" ]; then
        echo "No Debian package source to derive a deb-src entry from" >&2
        exit 1
    fi
    list=/etc/apt/sources.list.d/mapgame-deb-src.sources
    echo "Adding Debian's source packages to apt ($list)"
    printf '# Source packages of the Debian entries beside this file (the web build of SDL).\n%s\n' \
        "$entries" | $sudo tee "$list" >/dev/null
    $sudo apt-get update -qq
    if ! source_offered; then
        echo "Debian's sources do not offer libsdl2 $version" >&2
        exit 1
    fi
fi

echo "Building SDL2 $version for the browser from Debian's source (in $cache)"
rm -rf "$cache/source" "$cache/build" "$cache/prefix"
mkdir -p "$cache/source"
(cd "$cache/source" && apt-get source -qq "libsdl2=$version" >/dev/null 2>"$cache/source.log") || {
    cat "$cache/source.log" >&2
    exit 1
}
src=$(find "$cache/source" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n1)
[ -n "$src" ] || { echo "apt-get source unpacked nothing" >&2; exit 1; }

emcmake cmake -S "$src" -B "$cache/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$cache/prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    >"$cache/configure.log" 2>&1 || { tail -n 40 "$cache/configure.log" >&2; exit 1; }
cmake --build "$cache/build" -j2 >"$cache/build.log" 2>&1 || { tail -n 40 "$cache/build.log" >&2; exit 1; }
cmake --install "$cache/build" >"$cache/install.log" 2>&1 || { tail -n 40 "$cache/install.log" >&2; exit 1; }
echo "$key" >"$stamp"
