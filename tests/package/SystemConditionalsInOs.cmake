# Fails when a source under SOURCE_DIR outside the os folders names an
# operating system in a preprocessor condition (_WIN32, __EMSCRIPTEN__,
# __linux__, ...): what differs between systems lives in src/platform/os
# (the window system's seam) and src/controls/os (the file calls of the
# SDL-free libraries), one file per system, picked by the build.
#   cmake -DSOURCE_DIR=.../src -P SystemConditionalsInOs.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp"
     "${SOURCE_DIR}/*.cc" "${SOURCE_DIR}/*.c")
if(NOT sources)
    message(FATAL_ERROR "no sources under ${SOURCE_DIR}")
endif()
set(system_names "_WIN32|_WIN64|__MINGW32__|__MINGW64__|_MSC_VER|__CYGWIN__|__EMSCRIPTEN__|__linux__|__linux|__unix__|__unix|__APPLE__|__MACH__|__ANDROID__|__FreeBSD__")
set(found "")
set(checked 0)
foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
    if(relative MATCHES "^(platform|controls)/os/")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${source}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif|elifdef|elifndef)([^A-Za-z0-9_].*)?$"
           AND line MATCHES "(^|[^A-Za-z0-9_])(${system_names})([^A-Za-z0-9_]|$)")
            string(APPEND found "\n  ${source}:${number}: ${line}")
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "system conditionals outside platform/os:${found}")
endif()
message(STATUS "${checked} sources outside platform/os, none asks which system it is on")
