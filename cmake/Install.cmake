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

# The Tiled reader, where it was built: MapGame::Tiled in an export set of
# its own (the package finds its libraries only when a program asks for it
# or they are there), and mapgame-tiled.pc.
if(TARGET mapgame_tiled)
    install(TARGETS mapgame_tiled EXPORT MapGameTiledTargets
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(EXPORT MapGameTiledTargets NAMESPACE MapGame:: DESTINATION ${MAPGAME_CMAKE_DIR})
    configure_file("${PROJECT_SOURCE_DIR}/cmake/mapgame-tiled.pc.in"
                   "${PROJECT_BINARY_DIR}/mapgame-tiled.pc" @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/mapgame-tiled.pc"
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
