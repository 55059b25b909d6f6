# Installs BUILD_DIR into a scratch prefix and builds a program on the Tiled
# reader there twice: with find_package(MapGame COMPONENTS Tiled TiledDraw),
# and with nothing but the flags of `pkg-config --cflags --libs
# mapgame-tiled`; runs both. A program on the reader alone, built both ways,
# links no SDL (its symbols and the shared libraries it needs).
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCXX=... -DEXTRA_FLAGS=... -DNM=... -DREADELF=...
#         -P TiledPackage.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

set(here "${CMAKE_CURRENT_LIST_DIR}")
set(prefix "${WORK_DIR}/prefix")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

set(configure_args "-DCMAKE_BUILD_TYPE=Debug" "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DCMAKE_CXX_COMPILER=${CXX}")
if(EXTRA_FLAGS)
    list(APPEND configure_args "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}"
         "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
endif()
run(${CMAKE_COMMAND} -S "${here}/tiled" -B "${WORK_DIR}/build" ${configure_args})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build" -j2)
run("${WORK_DIR}/build/mygame")
if(NOT run_output STREQUAL "tiled program ran")
    message(FATAL_ERROR "the find_package program printed: ${run_output}")
endif()
run("${WORK_DIR}/build/reader")
if(NOT run_output STREQUAL "tiled reader ran")
    message(FATAL_ERROR "the find_package reader printed: ${run_output}")
endif()
run(${CMAKE_COMMAND} "-DBINARY=${WORK_DIR}/build/reader" "-DNM=${NM}" "-DREADELF=${READELF}"
    -P "${here}/BinaryFreeOfSDL.cmake")

file(GLOB_RECURSE pc_files "${prefix}/*/mapgame-tiled.pc")
if(NOT pc_files)
    message(FATAL_ERROR "mapgame-tiled.pc was not installed")
endif()
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
run(pkg-config --cflags --libs mapgame-tiled)
separate_arguments(flags UNIX_COMMAND "${run_output}")
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")
run("${CXX}" ${extra} "${here}/tiled/main.cpp" -o "${WORK_DIR}/program" ${flags})
run("${WORK_DIR}/program")
if(NOT run_output STREQUAL "tiled program ran")
    message(FATAL_ERROR "the pkg-config program printed: ${run_output}")
endif()
run("${CXX}" ${extra} "${here}/tiled/reader.cpp" -o "${WORK_DIR}/reader" ${flags})
run("${WORK_DIR}/reader")
run(${CMAKE_COMMAND} "-DBINARY=${WORK_DIR}/reader" "-DNM=${NM}" "-DREADELF=${READELF}"
    -P "${here}/BinaryFreeOfSDL.cmake")
message(STATUS "built with: ${flags}")
