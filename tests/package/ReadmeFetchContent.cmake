# The README's FetchContent lines, as written, in a program of its own: they
# fetch the project from a clone of this repository (a file:// address put
# where the README names the user's own host) at the reference the README
# names, made there to point at the commit checked out here, then the
# program is built and run. What is not committed is not in the clone.
#   cmake -DPROJECT_DIR=... -DWORK_DIR=... -P ReadmeFetchContent.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

find_program(GIT git)
if(NOT GIT OR NOT EXISTS "${PROJECT_DIR}/.git")
    message(STATUS "SKIPPED: no git, or the project is not a git checkout")
    return()
endif()

file(READ "${PROJECT_DIR}/README.md" readme)
string(FIND "${readme}" "**FetchContent**" at)
if(at LESS 0)
    message(FATAL_ERROR "README has no FetchContent part")
endif()
string(SUBSTRING "${readme}" ${at} -1 rest)
string(FIND "${rest}" "```cmake\n" open)
math(EXPR open "${open} + 9")
string(SUBSTRING "${rest}" ${open} -1 rest)
string(FIND "${rest}" "```" close)
string(SUBSTRING "${rest}" 0 ${close} snippet)
set(address "https://your.git.host/mapgame.git")
string(FIND "${snippet}" "GIT_REPOSITORY ${address}" named)
if(named LESS 0)
    message(FATAL_ERROR "the README's FetchContent lines name no ${address}:\n${snippet}")
endif()
string(REGEX MATCH "GIT_TAG ([^ \n)]+)" tag "${snippet}")
if(NOT tag)
    message(FATAL_ERROR "the README's FetchContent lines name no GIT_TAG:\n${snippet}")
endif()
set(tag "${CMAKE_MATCH_1}")

# The clone: the reference the README names, at what is checked out here.
set(origin "${WORK_DIR}/origin")
run(${GIT} -C "${PROJECT_DIR}" rev-parse HEAD)
set(commit "${run_output}")
run(${GIT} clone --quiet --no-checkout "${PROJECT_DIR}" "${origin}")
if(tag MATCHES "^v[0-9]")
    run(${GIT} -C "${origin}" update-ref "refs/tags/${tag}" "${commit}")
else()
    run(${GIT} -C "${origin}" update-ref "refs/heads/${tag}" "${commit}")
endif()

string(REPLACE "${address}" "file://${origin}" snippet "${snippet}")
set(source "${WORK_DIR}/source")
file(MAKE_DIRECTORY "${source}")
set(program "${CMAKE_CURRENT_LIST_DIR}/program")
file(WRITE "${source}/CMakeLists.txt"
     "cmake_minimum_required(VERSION 3.21)\n"
     "project(MyGame LANGUAGES CXX)\n"
     "add_executable(mygame \"${program}/main.cpp\" \"${program}/GlobalNames.cpp\")\n"
     "${snippet}")
run(${CMAKE_COMMAND} -S "${source}" -B "${WORK_DIR}/build" -DCMAKE_BUILD_TYPE=Debug)
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build" -j2)
run("${WORK_DIR}/build/mygame" --model)
message(STATUS "the README's FetchContent lines fetched ${tag} and built the program")
