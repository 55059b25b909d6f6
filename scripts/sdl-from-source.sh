#!/usr/bin/env bash
# Builds SDL2, SDL2_image and SDL2_ttf (with FreeType) for another target from
# Debian's own source packages of the versions this machine's Linux build
# uses (libsdl2-dev, libsdl2-image-dev, libsdl2-ttf-dev, libfreetype-dev), and
# installs them as static libraries under PREFIX. SDL2_image decodes PNG and
# JPEG with its built-in stb decoders (and BMP, GIF, TGA and the rest with its
# own): no further library. FreeType is built without zlib, bzip2, libpng,
# HarfBuzz and Brotli.
#
#   scripts/sdl-from-source.sh TARGET PREFIX [CMAKE-ARGUMENTS...]
#
#   TARGET   mingw       64-bit Windows with mingw-w64 (cmake/toolchains/mingw-w64.cmake)
#            emscripten  WebAssembly with Debian's emscripten (emcmake)
#   PREFIX   the install prefix, in a build tree (e.g. build-windows/sdl2);
#            PREFIX.work holds the sources, the builds, the log and apt's lists
#   CMAKE-ARGUMENTS  passed on to SDL2's configure step
#
# Each library whose target, source version (and for SDL2, arguments) match
# those PREFIX has it built with is left alone. Installs the Debian packages
# it needs (as root).
#
# apt-get source needs deb-src entries. They are derived, in PREFIX.work only,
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

# The version of a Debian package: the installed one, else the one apt
# would install.
package_version() {
    local version
    version="$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true)"
    if [ -z "$version" ]; then
        version="$(apt-cache policy "$1" | sed -n 's/^ *Candidate: //p')"
    fi
    if [ -z "$version" ] || [ "$version" = "(none)" ]; then
        echo "$0: no version of $1 is known to apt (run apt-get update)" >&2
        exit 1
    fi
    echo "$version"
}
version="$(package_version libsdl2-dev)"
image_version="$(package_version libsdl2-image-dev)"
ttf_version="$(package_version libsdl2-ttf-dev)"
freetype_version="$(package_version libfreetype-dev)"

# What each library was built from, as its stamp records it.
wanted="libsdl2 $version $target $*"
wanted_freetype="freetype $freetype_version $target"
wanted_image="libsdl2-image $image_version $target"
wanted_ttf="libsdl2-ttf $ttf_version $target"
built() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }
if built "$stamp" "$wanted" && built "$stamp-freetype" "$wanted_freetype" &&
    built "$stamp-image" "$wanted_image" && built "$stamp-ttf" "$wanted_ttf"; then
    echo "SDL2 $version, SDL2_image $image_version, SDL2_ttf $ttf_version and FreeType" \
        "$freetype_version for $target: already built in $prefix"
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

# --- Debian's source packages -----------------------------------------------
apt_dir="$work/apt"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/parts" -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root" -qq)
# The private apt state with deb-src entries, made and updated once per run.
apt_ready=""
prepare_apt() {
    [ -n "$apt_ready" ] && return 0
    rm -rf "$apt_dir"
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
    apt-get "${apt_options[@]}" update >>"$log" 2>&1 || fail "apt-get update of the deb-src entries failed"
    apt_ready=1
}

# fetch_source SOURCE-PACKAGE VERSION: unpacks Debian's source package (once
# per version) and sets source_dir to it.
fetch_source() {
    local package=$1 pversion=$2 upstream
    upstream="${pversion#*:}"
    upstream="${upstream%-*}"
    source_dir="$work/$package-$upstream"
    local marker="$work/.source-$package=$pversion"
    if [ -f "$marker" ] && [ -f "$source_dir/CMakeLists.txt" ]; then return 0; fi
    prepare_apt
    rm -rf "$source_dir" "$work/${package}_"* "$work/.source-$package="*
    echo "Fetching Debian's source of $package $pversion"
    (cd "$work" && apt-get "${apt_options[@]}" source "$package=$pversion") >>"$log" 2>&1 ||
        fail "apt-get source $package=$pversion failed"
    [ -f "$source_dir/CMakeLists.txt" ] || fail "the source package did not unpack to $source_dir"
    touch "$marker"
}

# build NAME STAMP WANTED CMAKE-ARGUMENTS...: configures source_dir for the
# target, builds and installs it under PREFIX, and records what it was built
# from in STAMP.
build() {
    local name=$1 stamp_file=$2 stamp_text=$3
    shift 3
    echo "Building $name for $target (cached in $prefix)"
    rm -rf "$work/build" "$stamp_file"
    local started=$SECONDS
    "${configure[@]}" -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_INSTALL_PREFIX=$prefix" "$@" >>"$log" 2>&1 || fail "configuring $name failed"
    cmake --build "$work/build" -j"${SDL_BUILD_JOBS:-2}" >>"$log" 2>&1 || fail "building $name failed"
    cmake --install "$work/build" >>"$log" 2>&1 || fail "installing $name failed"
    rm -rf "$work/build"
    echo "$stamp_text" >"$stamp_file"
    echo "$name for $target installed in $prefix ($((SECONDS - started)) s)"
}

# The libraries below are found in PREFIX by name: the cross toolchains look
# for packages in the target's own tree only.
sdl_args=("-DSDL2_DIR=$prefix/lib/cmake/SDL2")
if ! built "$stamp" "$wanted"; then
    # What is built on an older SDL2 is built again.
    rm -f "$stamp-image" "$stamp-ttf"
    fetch_source libsdl2 "$version"
    build "SDL2 $version" "$stamp" "$wanted" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF "$@"
fi
if ! built "$stamp-freetype" "$wanted_freetype"; then
    rm -f "$stamp-ttf"
    fetch_source freetype "$freetype_version"
    build "FreeType $freetype_version" "$stamp-freetype" "$wanted_freetype" \
        -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
fi
if ! built "$stamp-image" "$wanted_image"; then
    fetch_source libsdl2-image "$image_version"
    build "SDL2_image $image_version" "$stamp-image" "$wanted_image" "${sdl_args[@]}" \
        -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
        -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
        -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
        -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
fi
if ! built "$stamp-ttf" "$wanted_ttf"; then
    fetch_source libsdl2-ttf "$ttf_version"
    build "SDL2_ttf $ttf_version" "$stamp-ttf" "$wanted_ttf" "${sdl_args[@]}" \
        -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
        -DSDL2TTF_HARFBUZZ=OFF "-DFREETYPE_LIBRARY=$prefix/lib/libfreetype.a" \
        "-DFREETYPE_INCLUDE_DIR_ft2build=$prefix/include/freetype2" \
        "-DFREETYPE_INCLUDE_DIR_freetype2=$prefix/include/freetype2"
fi
