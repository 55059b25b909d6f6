# The installed package: headers under include/MapGame (a program includes
# <MapGame.h>), the three libraries and the CMake package MapGame::MapGame.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(MAPGAME_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/MapGame)

install(TARGETS mapgame_controls mapgame_platform mapgame_component mapgame_library EXPORT MapGameTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/MapGame"
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(EXPORT MapGameTargets NAMESPACE MapGame:: DESTINATION ${MAPGAME_CMAKE_DIR})
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/MapGameConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/MapGameConfig.cmake"
    INSTALL_DESTINATION ${MAPGAME_CMAKE_DIR})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/MapGameConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/MapGameConfig.cmake"
              "${PROJECT_BINARY_DIR}/MapGameConfigVersion.cmake"
              "${PROJECT_SOURCE_DIR}/cmake/SdlCompanions.cmake"
        DESTINATION ${MAPGAME_CMAKE_DIR})

# pkg-config: mapgame.pc, found relative to itself so that any install
# prefix works.
file(RELATIVE_PATH MAPGAME_PC_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" MAPGAME_PC_PREFIX "${MAPGAME_PC_PREFIX}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/mapgame.pc.in" "${PROJECT_BINARY_DIR}/mapgame.pc"
               @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/mapgame.pc"
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Tiled reader and its drawer, where they were built: MapGame::Tiled
# (no SDL) and MapGame::TiledDraw (on the platform) in an export set of
# their own (the package finds the reader's libraries only when a program
# asks for them or they are there), mapgame-tiled.pc and
# mapgame-tiled-draw.pc.
if(TARGET mapgame_tiled)
    install(TARGETS mapgame_tiled mapgame_tiled_draw EXPORT MapGameTiledTargets
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(EXPORT MapGameTiledTargets NAMESPACE MapGame:: DESTINATION ${MAPGAME_CMAKE_DIR})
    foreach(pc mapgame-tiled mapgame-tiled-draw)
        configure_file("${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in" "${PROJECT_BINARY_DIR}/${pc}.pc"
                       @ONLY)
        install(FILES "${PROJECT_BINARY_DIR}/${pc}.pc"
                DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
    endforeach()
endif()
