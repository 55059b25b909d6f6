# The test helpers of both test trees, tests/ (Linux, each case a CTest test)
# and tests/windows/ (the Windows build's tests, each program one test under
# Wine): the drawing devices a pixel test runs on, and mapgame_add_gtest.
#
# The including tree sets, before it calls mapgame_add_gtest:
#   MAPGAME_TEST_ENV   the environment of every test (Linux), or
#   MAPGAME_WINE       the Wine launcher, with MAPGAME_WINE_ENV its
#                      environment: each program runs as one test under it.

# The drawing devices a pixel test runs on, each named in its test's name
# (NAME/surface, NAME/renderer) and chosen through MAPGAME_DRAW.
set(MAPGAME_DRAWING_DEVICES surface renderer)

# mapgame_add_gtest(NAME SOURCES... [TIMEOUT seconds] [LIBS ...] [EACH_DRAWING_DEVICE]
#                   [SUFFIX text])
# One GoogleTest executable NAME from SOURCES, linked with LIBS, the tests/
# folder on its include path, with the project's warnings.
# - On Linux every test case is registered with CTest with a timeout
#   (TIMEOUT, 60 s unless given), so a hang fails instead of stalling the
#   run; SUFFIX ends every case's name (one test source built several ways).
# - Under Wine the whole program is one test, windows.NAME (a Wine start per
#   test case would cost more than the cases), with a timeout of 300 s for
#   the whole program; SUFFIX is not needed (the test is named after its
#   program).
# With EACH_DRAWING_DEVICE it is all registered once per drawing device
# (…/surface, …/renderer), the device chosen through MAPGAME_DRAW.
function(mapgame_add_gtest name)
    cmake_parse_arguments(ARG "EACH_DRAWING_DEVICE" "TIMEOUT;SUFFIX" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LIBS})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    mapgame_set_warnings(${name})
    if(MAPGAME_WINE)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${MAPGAME_WINE}")
        set(variants "windows.${name}|")
        if(ARG_EACH_DRAWING_DEVICE)
            set(variants "")
            foreach(device IN LISTS MAPGAME_DRAWING_DEVICES)
                list(APPEND variants "windows.${name}/${device}|MAPGAME_DRAW=${device}")
            endforeach()
        endif()
        foreach(variant IN LISTS variants)
            string(REPLACE "|" ";" parts "${variant}")
            list(GET parts 0 test)
            list(GET parts 1 setting)
            set(env ${MAPGAME_WINE_ENV} "SDL_VIDEODRIVER=dummy" "DISPLAY=")
            if(setting)
                list(APPEND env ${setting})
            endif()
            add_test(NAME ${test} COMMAND ${name} --gtest_brief=1)
            set_tests_properties(${test} PROPERTIES TIMEOUT 300 LABELS windows RESOURCE_LOCK wine
                                 ENVIRONMENT "${env}")
        endforeach()
        return()
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    # The environment comes through a launcher: a list given as a property
    # of discovered tests reaches them flattened to its first entry.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
                 ${CMAKE_COMMAND} -E env ${MAPGAME_TEST_ENV})
    if(ARG_EACH_DRAWING_DEVICE)
        foreach(device IN LISTS MAPGAME_DRAWING_DEVICES)
            gtest_discover_tests(${name}
                DISCOVERY_TIMEOUT 30
                NO_PRETTY_VALUES
                TEST_SUFFIX "${ARG_SUFFIX}/${device}"
                PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "MAPGAME_DRAW=${device}")
        endforeach()
    else()
        gtest_discover_tests(${name}
            DISCOVERY_TIMEOUT 30
            NO_PRETTY_VALUES
            TEST_SUFFIX "${ARG_SUFFIX}"
            PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
endfunction()
