# Fails when a library (an archive or a shared object) holds the fault
# switches of the test programs: a library as built and installed has no
# way to make its steps fail.
#   cmake -DBINARY=... -DNM=nm -P NoFaultSwitches.cmake
if(NOT EXISTS "${BINARY}")
    message(FATAL_ERROR "no library at ${BINARY}")
endif()
execute_process(COMMAND "${NM}" -C "${BINARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${BINARY}: ${errors}")
endif()
string(REGEX MATCHALL "[ \t][TtDdBbWw] mapgame::(SetFault|ClearFaults)[^\n]*" found "${symbols}")
if(found)
    string(REPLACE ";" "\n  " found "${found}")
    message(FATAL_ERROR "${BINARY} holds the fault switches:\n  ${found}")
endif()
if(NOT symbols MATCHES "mapgame::FaultActive")
    message(FATAL_ERROR "${BINARY} has no mapgame::FaultActive: is it the platform library?")
endif()
message(STATUS "${BINARY} holds no fault switch")
