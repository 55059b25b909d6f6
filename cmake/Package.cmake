# The Debian package of the libraries: cpack -G DEB in a build tree (a
# release build; the test build's libraries are sanitized) makes
# libmapgame-dev_VERSION_ARCH.deb with what `cmake --install` installs under
# /usr: the static libraries, the headers, the CMake package and the
# pkg-config files; the program is not in it. Its Depends name the Debian
# packages a program built on it needs: SDL2 and its companions, and for
# MapGame::Tiled (when it was built) pugixml, zlib and zstd. nlohmann-json
# is used inside the Tiled library alone and is not needed.
#   apt-get install ./libmapgame-dev_1.1.0_amd64.deb
set(CPACK_PACKAGE_NAME libmapgame-dev)
set(CPACK_PACKAGE_VENDOR "MapGame")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION} (C++20 static libraries and headers)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "MapGame developers <mapgame@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "${PROJECT_DESCRIPTION}: the map component, the controls and the window system on SDL2 as static C++20 libraries, their headers, the CMake package MapGame and the pkg-config files mapgame and mapgame-tiled.")
set(mapgame_deb_depends libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev)
if(TARGET mapgame_tiled)
    list(APPEND mapgame_deb_depends libpugixml-dev zlib1g-dev libzstd-dev)
endif()
list(JOIN mapgame_deb_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Static libraries only: no shared-library dependencies to work out.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
include(CPack)
