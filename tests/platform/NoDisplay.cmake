# Runs PROGRAM with no display to show a window on (no DISPLAY, no
# WAYLAND_DISPLAY, no video driver asked for): it must end within a few
# seconds with status 1 and "TITLE: Cannot create window: no display." on
# standard error.
#   cmake -DPROGRAM=path -DTITLE=title -P NoDisplay.cmake
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{SDL_VIDEODRIVER})
execute_process(COMMAND "${PROGRAM}"
                RESULT_VARIABLE Status
                OUTPUT_VARIABLE Out
                ERROR_VARIABLE Err
                TIMEOUT 5)
if(NOT Status STREQUAL "1")
    message(FATAL_ERROR "${PROGRAM} with no display: status \"${Status}\", not 1 within 5 s\n"
                        "standard error:\n${Err}")
endif()
string(FIND "${Err}" "${TITLE}: Cannot create window: no display.\n" At)
if(At EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} with no display did not report it; standard error:\n${Err}")
endif()
