#!/usr/bin/env bash
# Builds SDL2 for another target from Debian's own source package of the SDL
# version this machine's Linux build uses (libsdl2-dev), and installs it as a
# static library under PREFIX.
#
#   scripts/sdl-from-source.sh TARGET PREFIX [CMAKE-ARGUMENTS...]
#
#   TARGET   mingw       64-bit Windows with mingw-w64 (cmake/toolchains/mingw-w64.cmake)
#            emscripten  WebAssembly with Debian's emscripten (emcmake)
#   PREFIX   the install prefix, in a build tree (e.g. build-windows/sdl2);
#            PREFIX.work holds the source, the build, the log and apt's lists
#   CMAKE-ARGUMENTS  passed on to SDL's configure step
#
# A run whose target, source version and arguments match those PREFIX was
# built with does nothing. Installs the Debian packages it needs (as root).
#
# apt-get source needs a deb-src entry. One is derived, in PREFIX.work only,
# from the Debian entries the machine's apt already has (same URIs, suites and
# components); the system's apt configuration is left as it is.
set -euo pipefail

usage() {
    echo "usage: $0 mingw|emscripten PREFIX [CMAKE-ARGUMENTS...]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
target=$1
prefix=$2
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"

case "$target" in
mingw)
    toolchain_packages=(g++-mingw-w64-x86-64)
    configure=(cmake "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/toolchains/mingw-w64.cmake")
    ;;
emscripten)
    toolchain_packages=(emscripten node-acorn)
    configure=(emcmake cmake)
    # Emscripten's optimizer needs acorn, which Debian keeps here.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    ;;
*) usage ;;
esac

mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
work="$prefix.work"
stamp="$prefix/.sdl-from-source"

# The version of the Linux build's SDL: the installed one, else the one apt
# would install.
version="$(dpkg-query -W -f='${Version}' libsdl2-dev 2>/dev/null || true)"
if [ -z "$version" ]; then
    version="$(apt-cache policy libsdl2-dev | sed -n 's/^ *Candidate: //p')"
fi
if [ -z "$version" ] || [ "$version" = "(none)" ]; then
    echo "$0: no version of libsdl2-dev is known to apt (run apt-get update)" >&2
    exit 1
fi
wanted="libsdl2 $version $target $*"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    echo "SDL2 $version for $target: already built in $prefix"
    exit 0
fi

ensure_packages dpkg-dev cmake make xz-utils "${toolchain_packages[@]}"
mkdir -p "$work"
log="$work/build.log"
: >"$log"
fail() {
    echo "$0: $1; the last lines of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
}

# --- Debian's source package ------------------------------------------------
upstream="${version#*:}"
upstream="${upstream%-*}"
source_dir="$work/libsdl2-$upstream"
if [ ! -f "$work/.source-$version" ] || [ ! -f "$source_dir/CMakeLists.txt" ]; then
    apt_dir="$work/apt"
    rm -rf "$apt_dir" "$work"/libsdl2-* "$work"/libsdl2_* "$work"/.source-*
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
    entries() {
        apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
            'Identifier: Packages' 'Origin: Debian' | sort -u
    }
    # Origin is read from the downloaded release files: a machine that never
    # ran apt-get update has none yet.
    if [ -z "$(entries)" ]; then
        if [ "$(id -u)" -eq 0 ]; then apt-get update -qq; else sudo apt-get update -qq; fi
    fi
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    options=""
    [ -f "$keyring" ] && options="[signed-by=$keyring] "
    entries | awk -v options="$options" '
        { key = $1 " " $2; if (!(key in components)) order[n++] = key
          components[key] = components[key] " " $3 }
        END { for (i = 0; i < n; i++) print "deb-src " options order[i] components[order[i]] }
    ' >"$apt_dir/sources.list"
    [ -s "$apt_dir/sources.list" ] || fail "this machine's apt has no Debian entry to derive deb-src from"
    apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/parts" -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root" -qq)
    echo "Fetching Debian's source of SDL2 $version"
    apt-get "${apt_options[@]}" update >>"$log" 2>&1 || fail "apt-get update of the deb-src entries failed"
    (cd "$work" && apt-get "${apt_options[@]}" source "libsdl2=$version") >>"$log" 2>&1 ||
        fail "apt-get source libsdl2=$version failed"
    [ -f "$source_dir/CMakeLists.txt" ] || fail "the source package did not unpack to $source_dir"
    touch "$work/.source-$version"
fi

# --- Build and install ------------------------------------------------------
echo "Building SDL2 $version for $target (a few minutes; cached in $prefix)"
rm -rf "$work/build" "$stamp"
started=$SECONDS
"${configure[@]}" -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_INSTALL_PREFIX=$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    "$@" >>"$log" 2>&1 || fail "configuring SDL2 failed"
cmake --build "$work/build" -j"${SDL_BUILD_JOBS:-2}" >>"$log" 2>&1 || fail "building SDL2 failed"
cmake --install "$work/build" >>"$log" 2>&1 || fail "installing SDL2 failed"
rm -rf "$work/build"
echo "$wanted" >"$stamp"
echo "SDL2 $version for $target installed in $prefix ($((SECONDS - started)) s)"
