# Installs BUILD_DIR into a scratch prefix and builds a one-file program with
# the compiler and the flags of `pkg-config --cflags --libs mapgame` alone (no
# standard, no --static), then runs it.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DSOURCE=... -DCXX=... -DEXTRA_FLAGS=... -P PkgConfig.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

set(prefix "${WORK_DIR}/prefix")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
file(GLOB_RECURSE pc_files "${prefix}/*/mapgame.pc")
if(NOT pc_files)
    message(FATAL_ERROR "mapgame.pc was not installed")
endif()
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
run(pkg-config --cflags --libs mapgame)
separate_arguments(flags UNIX_COMMAND "${run_output}")
if(NOT run_output MATCHES "-I[^ ]*/include/MapGame" OR NOT run_output MATCHES "-lSDL2"
   OR NOT run_output MATCHES "-std=c\\+\\+20")
    message(FATAL_ERROR "unexpected flags: ${run_output}")
endif()
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")
run("${CXX}" ${extra} "${SOURCE}" -o "${WORK_DIR}/program" ${flags})
run("${WORK_DIR}/program")
if(NOT run_output STREQUAL "pkg-config program ran")
    message(FATAL_ERROR "the program printed: ${run_output}")
endif()
message(STATUS "built with: ${flags}")
