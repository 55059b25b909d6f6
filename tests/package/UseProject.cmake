# Builds and runs a program of its own against the project, one way:
#   find_package     installs BUILD_DIR into a scratch prefix and finds it there;
#                    the installed headers must not reach SDL
#   add_subdirectory / FetchContent
#                    build the project inside the program's own tree; the
#                    program then installs itself
# None of the programs sets a C++ standard: the package carries it.
#   cmake -DMODE=... -DBUILD_DIR=... -DWORK_DIR=... -DPROJECT_DIR=... -DEXTRA_FLAGS=...
#         -P UseProject.cmake
# For another target: -DTOOLCHAIN=file -DSDL2_DIR=dir (the target's SDL2) and
# -DEMULATOR=program (what runs the target's programs here).
file(REMOVE_RECURSE "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

set(here "${CMAKE_CURRENT_LIST_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(configure_args "-DCMAKE_BUILD_TYPE=Debug")
if(MODE STREQUAL "find_package")
    run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
    if(NOT EXISTS "${prefix}/include/MapGame/MapGame.h")
        message(FATAL_ERROR "MapGame.h was not installed")
    endif()
    run(${CMAKE_COMMAND} "-DHEADER_DIR=${prefix}/include" -P "${here}/HeadersFreeOfSDL.cmake")
    set(source "${here}/findpackage")
    list(APPEND configure_args "-DCMAKE_PREFIX_PATH=${prefix}")
    if(EXTRA_FLAGS)
        # The installed library was built with the test build's sanitizers.
        list(APPEND configure_args "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}"
             "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
    endif()
    if(TOOLCHAIN)
        # A cross build finds packages only where it is told to.
        list(APPEND configure_args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DSDL2_DIR=${SDL2_DIR}"
             "-DMapGame_DIR=${prefix}/lib/cmake/MapGame")
    endif()
elseif(MODE STREQUAL "add_subdirectory")
    set(source "${here}/subdirectory")
    list(APPEND configure_args "-DMAPGAME_SOURCE_DIR=${PROJECT_DIR}")
elseif(MODE STREQUAL "FetchContent")
    set(source "${here}/fetchcontent")
    list(APPEND configure_args "-DMAPGAME_SOURCE_DIR=${PROJECT_DIR}")
else()
    message(FATAL_ERROR "unknown MODE ${MODE}")
endif()

run(${CMAKE_COMMAND} -S "${source}" -B "${WORK_DIR}/build" ${configure_args})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build" -j2)
file(GLOB program "${WORK_DIR}/build/mygame" "${WORK_DIR}/build/mygame.exe")
run(${EMULATOR} ${program} --model)
if(NOT MODE STREQUAL "find_package")
    run(${CMAKE_COMMAND} --install "${WORK_DIR}/build" --prefix "${prefix}")
    if(NOT EXISTS "${prefix}/bin/mygame")
        message(FATAL_ERROR "the program's own install did not install it")
    endif()
    if(EXISTS "${prefix}/bin/mapgame")
        message(FATAL_ERROR "a subproject installed the shipped program")
    endif()
endif()
message(STATUS "${MODE}: the program was built against the project and ran")
