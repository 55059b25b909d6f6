# One place for the project's compiler warnings, applied to every target.
# MAPGAME_WARNINGS_AS_ERRORS turns them into errors (the test build does).
option(MAPGAME_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

function(mapgame_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(MAPGAME_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
