# The browser build (Emscripten; the "web" preset): helpers that make a
# program a page; the platform's browser parts are its system file
# (src/platform/os/OsBrowser.cpp). SDL2 comes from scripts/sdl-from-source.sh
# (target emscripten), found through SDL2_DIR.

# Emscripten's optimizer, run when linking, needs acorn where Debian keeps it.
set(MAPGAME_WEB_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env "NODE_PATH=/usr/share/nodejs")

# Errors are exceptions: everything built on the platform catches them.
target_compile_options(mapgame_controls PUBLIC -fexceptions)
target_link_options(mapgame_controls PUBLIC -fexceptions "SHELL:-s ALLOW_MEMORY_GROWTH=1"
                    "SHELL:-s ENVIRONMENT=web")

# mapgame_web_program(TARGET PAGE)
# Builds TARGET as TARGET.js and TARGET.wasm beside PAGE, an HTML file made
# from web/shell.html in the target's output directory: the page is
# nothing but the program's canvas at its top-left on black. The program's
# path (its argv[0], which its title comes from) is the script's name.
function(mapgame_web_program target page)
    set(script "${target}.js")
    get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT dir)
        get_target_property(dir ${target} BINARY_DIR)
    endif()
    set(pre_js "${dir}/${target}.pre.js")
    file(CONFIGURE OUTPUT "${pre_js}"
         CONTENT "Module['thisProgram'] = Module['thisProgram'] || '${script}';\n")
    set_target_properties(${target} PROPERTIES
        SUFFIX ".js"
        CXX_LINKER_LAUNCHER "${MAPGAME_WEB_LINKER_LAUNCHER}")
    target_link_options(${target} PRIVATE "SHELL:--pre-js ${pre_js}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${pre_js}")
    set(MAPGAME_PAGE_TITLE "${target}")
    set(MAPGAME_PAGE_SCRIPT "${script}")
    configure_file("${PROJECT_SOURCE_DIR}/web/shell.html" "${dir}/${page}" @ONLY)
endfunction()

if(MAPGAME_BUILD_PROGRAM)
    mapgame_web_program(mapgame index.html)
endif()
if(PROJECT_IS_TOP_LEVEL)
    add_subdirectory(tests/web)
endif()
