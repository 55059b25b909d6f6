# Fails when a program links SDL: names an SDL function or variable (linked
# in or to be found at run time) or needs an SDL shared library. The map
# component as a model is built on the controls alone.
#   cmake -DBINARY=... -DNM=nm [-DREADELF=readelf] -P BinaryFreeOfSDL.cmake
if(NOT EXISTS "${BINARY}")
    message(FATAL_ERROR "no program at ${BINARY}")
endif()
execute_process(COMMAND "${NM}" "${BINARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${BINARY}: ${errors}")
endif()
string(REGEX MATCHALL "[ \t]SDL_[A-Za-z0-9_]+" found "${symbols}")
if(found)
    list(REMOVE_DUPLICATES found)
    list(LENGTH found count)
    list(SUBLIST found 0 10 some)
    string(REPLACE ";" "\n  " some "${some}")
    message(FATAL_ERROR "${BINARY} links SDL (${count} names), for instance:\n  ${some}")
endif()
if(READELF)
    execute_process(COMMAND "${READELF}" -d "${BINARY}" OUTPUT_VARIABLE dynamic)
    if(dynamic MATCHES "NEEDED[^\n]*SDL")
        message(FATAL_ERROR "${BINARY} needs an SDL shared library")
    endif()
endif()
message(STATUS "${BINARY} links no SDL")
