# check_no_test_seams(LIB_DIR NM): fails unless every library installed in
# LIB_DIR (archives and shared objects) is free of test seams: the fault
# seam (FaultActive) and its switches (SetFault, ClearFaults), and the
# input's test access. The platform library must be among them.
function(check_no_test_seams lib_dir nm)
    file(GLOB libraries "${lib_dir}/libmapgame*.a" "${lib_dir}/libmapgame*.so*")
    if(NOT libraries)
        message(FATAL_ERROR "no library installed in ${lib_dir}")
    endif()
    set(platform_seen FALSE)
    foreach(library IN LISTS libraries)
        execute_process(COMMAND "${nm}" -C "${library}" OUTPUT_VARIABLE symbols
                        RESULT_VARIABLE status ERROR_VARIABLE errors)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${nm} failed on ${library}: ${errors}")
        endif()
        string(REGEX MATCHALL
               "[^\n]*mapgame::(FaultActive|SetFault|ClearFaults|priv::TInputAccess)[^\n]*"
               found "${symbols}")
        if(found)
            string(REPLACE ";" "\n  " found "${found}")
            message(FATAL_ERROR "${library} holds a test seam:\n  ${found}")
        endif()
        if(symbols MATCHES "mapgame::TApplication::Run")
            set(platform_seen TRUE)
        endif()
        message(STATUS "${library}: no test seam")
    endforeach()
    if(NOT platform_seen)
        message(FATAL_ERROR "no platform library among ${libraries}")
    endif()
endfunction()
