# Installs the Debian packages given as arguments that are not installed yet.
# Sourced by ./run, ./test and ./bench; needs root (or sudo) only when
# something is missing.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building the program needs: SDL2, SDL_image (picture files), SDL_ttf
# (text) and the default font, which the build carries inside the libraries;
# the Tiled reader's pugixml, zlib, zstd and nlohmann-json.
BUILD_PACKAGES=(cmake make g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
                fonts-dejavu-core libpugixml-dev zlib1g-dev libzstd-dev nlohmann-json3-dev)
