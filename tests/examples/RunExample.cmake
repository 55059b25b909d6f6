# Builds one example as the complete CMake project it is, against the
# installed package, then builds and runs its headless check.
#   cmake -DEXAMPLE=... -DBUILD_DIR=... -DWORK_DIR=... -DPROJECT_DIR=... -DEXTRA_FLAGS=...
#         -P RunExample.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/../package/Run.cmake")

set(prefix "${WORK_DIR}/prefix")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
# The installed library was built with the test build's sanitizers.
set(configure_args "-DCMAKE_BUILD_TYPE=Debug" "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")

run(${CMAKE_COMMAND} -S "${PROJECT_DIR}/examples/${EXAMPLE}" -B "${WORK_DIR}/example"
    ${configure_args})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/example" -j2)
if(NOT EXISTS "${WORK_DIR}/example/${EXAMPLE}")
    message(FATAL_ERROR "the example built no program ${EXAMPLE}")
endif()

run(${CMAKE_COMMAND} -S "${CMAKE_CURRENT_LIST_DIR}/check" -B "${WORK_DIR}/check"
    ${configure_args} "-DEXAMPLES_DIR=${PROJECT_DIR}/examples"
    "-DPLATFORM_PRIVATE_DIR=${PROJECT_DIR}/src/platform")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/check" --target check_${EXAMPLE} -j2)
# The check reads pixels back: once on each drawing device.
foreach(device surface renderer)
    run(${CMAKE_COMMAND} -E env MAPGAME_DRAW=${device} "${WORK_DIR}/check/check_${EXAMPLE}")
    message(STATUS "${device}: ${run_output}")
    if(EXAMPLE STREQUAL "hello")
        # One press: MouseSelect fires twice, and prints the drawn cell each time.
        if(NOT run_output MATCHES "cell 0, 99\ncell 0, 99\nhello: all checks passed")
            message(FATAL_ERROR "hello printed on the ${device} device:\n${run_output}")
        endif()
    endif()
endforeach()
if(EXAMPLE STREQUAL "tiled")
    # The program itself on a file that is no map: the reason on standard
    # error, status 1.
    file(WRITE "${WORK_DIR}/bad.tmx" "<map><layer")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env SDL_VIDEODRIVER=dummy --unset=DISPLAY
                            --unset=WAYLAND_DISPLAY "${WORK_DIR}/example/tiled" "${WORK_DIR}/bad.tmx"
                    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET TIMEOUT 60)
    if(NOT status EQUAL 1 OR NOT errors MATCHES "bad.tmx")
        message(FATAL_ERROR "tiled on a bad file: status ${status}, standard error:\n${errors}")
    endif()
endif()
