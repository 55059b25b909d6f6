# mapgame_require_package(NAME OPTION DEBIAN-PACKAGES [find_package arguments...])
# find_package(NAME ...) for something only OPTION needs; when it is not
# found, configuring stops with a message that names the Debian packages to
# install and the option that turns the need off.
macro(mapgame_require_package name option debian)
    find_package(${name} ${ARGN} QUIET)
    if(NOT ${name}_FOUND)
        message(FATAL_ERROR
            "${option} is ON and needs ${name}, which was not found. Install it "
            "(on Debian: apt-get install ${debian}) or configure with -D${option}=OFF.")
    endif()
endmacro()
