# A plain configure and build of the project, as a user without the test and
# benchmark tools would run it: GoogleTest, Google Benchmark and SFML are out
# of reach (their find calls disabled). Its installed libraries hold no test
# seam. Then asking for the tests without GoogleTest must stop with a message
# naming the package to install.
#   cmake -DPROJECT_DIR=... -DWORK_DIR=... -DNM=nm -P PlainBuild.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/NoTestSeams.cmake")

set(no_tools -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
             -DCMAKE_DISABLE_FIND_PACKAGE_SFML=ON)
run(${CMAKE_COMMAND} -S "${PROJECT_DIR}" -B "${WORK_DIR}/plain" ${no_tools})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/plain" -j2)
file(GLOB program "${WORK_DIR}/plain/mapgame" "${WORK_DIR}/plain/mapgame.exe")
if(NOT program)
    message(FATAL_ERROR "a plain build made no program")
endif()
# Installing the libraries leaves the program out unless asked for.
run(${CMAKE_COMMAND} --install "${WORK_DIR}/plain" --prefix "${WORK_DIR}/prefix")
if(EXISTS "${WORK_DIR}/prefix/bin/mapgame")
    message(FATAL_ERROR "installing the libraries installed the program")
endif()
file(GLOB lib_dir LIST_DIRECTORIES TRUE "${WORK_DIR}/prefix/lib*")
check_no_test_seams("${lib_dir}" "${NM}")
run(${CMAKE_COMMAND} --install "${WORK_DIR}/plain" --prefix "${WORK_DIR}/prefix"
    --component program)
if(NOT EXISTS "${WORK_DIR}/prefix/bin/mapgame")
    message(FATAL_ERROR "the program component did not install the program")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${PROJECT_DIR}" -B "${WORK_DIR}/asked" ${no_tools}
            -DMAPGAME_BUILD_TESTS=ON
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "[ \n]+" " " output "${output}")
if(status EQUAL 0 OR NOT output MATCHES "apt-get install googletest libgtest-dev"
   OR NOT output MATCHES "-DMAPGAME_BUILD_TESTS=OFF")
    message(FATAL_ERROR "tests asked for without GoogleTest: ${status} ${output}")
endif()
message(STATUS "a plain build works; missing test tools are named")
