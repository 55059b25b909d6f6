# The Debian package: cpack -G DEB in a release build tree (PLAIN_DIR, the
# plain build's) makes libmapgame-dev; its control data declares the Debian
# dependencies, it holds the libraries, headers, CMake package and
# pkg-config files and not the program, its libraries hold no test seam,
# and, extracted into a scratch root (never installed on this system), it
# serves the find_package programs (tests/package/findpackage and every
# example under examples/) and the pkg-config one.
#   cmake -DPLAIN_DIR=... -DWORK_DIR=... -DPROJECT_DIR=... -DCXX=... -DNM=nm
#         -P DebPackage.cmake
cmake_minimum_required(VERSION 3.21)
file(REMOVE_RECURSE "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/NoTestSeams.cmake")

if(NOT EXISTS "${PLAIN_DIR}/CPackConfig.cmake")
    message(FATAL_ERROR "no CPack configuration in ${PLAIN_DIR}")
endif()
run(cpack -G DEB --config "${PLAIN_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/out")
file(GLOB debs "${WORK_DIR}/out/libmapgame-dev_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} libmapgame-dev packages: ${debs}")
endif()
set(deb "${debs}")
message(STATUS "package: ${deb}")

# The control data: the name and the dependencies a program built on the
# package needs.
run(dpkg-deb -I "${deb}")
set(info "${run_output}")
set(tiled FALSE)
run(dpkg-deb -c "${deb}")
set(contents "${run_output}\n")
if(contents MATCHES "/libmapgame-tiled\\.a")
    set(tiled TRUE)
endif()
if(NOT info MATCHES "\n Package: libmapgame-dev\n")
    message(FATAL_ERROR "the package is not libmapgame-dev:\n${info}")
endif()
if(NOT info MATCHES "\n Depends: ([^\n]*)")
    message(FATAL_ERROR "the package declares no Depends:\n${info}")
endif()
string(REPLACE ", " ";" depends "${CMAKE_MATCH_1}")
set(wanted libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev)
if(tiled)
    list(APPEND wanted libpugixml-dev zlib1g-dev libzstd-dev)
endif()
foreach(package IN LISTS wanted)
    if(NOT package IN_LIST depends)
        message(FATAL_ERROR "Depends lacks ${package}: ${depends}")
    endif()
endforeach()
message(STATUS "Depends: ${depends}")

# What it holds, under /usr.
foreach(file lib/libmapgame-controls.a lib/libmapgame-platform.a lib/libmapgame-component.a
             include/MapGame/MapGame.h include/MapGame/mapgame/platform/Forms.h
             lib/cmake/MapGame/MapGameConfig.cmake lib/pkgconfig/mapgame.pc)
    if(NOT contents MATCHES " \\./usr/${file}\n")
        message(FATAL_ERROR "the package lacks /usr/${file}:\n${contents}")
    endif()
endforeach()
if(contents MATCHES "\\./usr/bin/")
    message(FATAL_ERROR "the package holds a program:\n${contents}")
endif()

set(root "${WORK_DIR}/root")
run(dpkg-deb -x "${deb}" "${root}")
check_no_test_seams("${root}/usr/lib" "${NM}")

# find_package: a program of its own and every example, found in the root
# and nowhere else.
file(GLOB examples LIST_DIRECTORIES TRUE "${PROJECT_DIR}/examples/*")
set(programs "${CMAKE_CURRENT_LIST_DIR}/findpackage")
foreach(example IN LISTS examples)
    if(EXISTS "${example}/CMakeLists.txt")
        get_filename_component(name "${example}" NAME)
        if(name STREQUAL "tiled" AND NOT tiled)
            continue()
        endif()
        list(APPEND programs "${example}")
    endif()
endforeach()
foreach(source IN LISTS programs)
    get_filename_component(name "${source}" NAME)
    set(build "${WORK_DIR}/build/${name}")
    run(${CMAKE_COMMAND} -S "${source}" -B "${build}" -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_PREFIX_PATH=${root}/usr" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
    file(STRINGS "${build}/CMakeCache.txt" found REGEX "^MapGame_DIR:")
    if(NOT found MATCHES "=${root}/usr/lib/cmake/MapGame$")
        message(FATAL_ERROR "${name} found MapGame elsewhere: ${found}")
    endif()
    run(${CMAKE_COMMAND} --build "${build}" -j2)
    message(STATUS "find_package: ${name} built")
endforeach()
run("${WORK_DIR}/build/findpackage/mygame" --model)

# pkg-config: the one-file program, with the package's flags alone.
set(ENV{PKG_CONFIG_PATH} "${root}/usr/lib/pkgconfig")
run(pkg-config --cflags --libs mapgame)
if(NOT run_output MATCHES "-I${root}/usr/[^ ]*include/MapGame")
    message(FATAL_ERROR "mapgame.pc does not point into the package: ${run_output}")
endif()
separate_arguments(flags UNIX_COMMAND "${run_output}")
run("${CXX}" "${CMAKE_CURRENT_LIST_DIR}/pkgconfig/main.cpp" -o "${WORK_DIR}/pkgconfig" ${flags})
run("${WORK_DIR}/pkgconfig")
if(NOT run_output STREQUAL "pkg-config program ran")
    message(FATAL_ERROR "the pkg-config program printed: ${run_output}")
endif()
if(tiled)
    run(pkg-config --cflags --libs mapgame-tiled)
endif()
message(STATUS "libmapgame-dev serves find_package and pkg-config")
