# Runs COMMAND (a list) and writes what it writes to standard output into the file OUTPUT; a
# command that fails, or says anything on standard error, fails, and leaves no OUTPUT. A custom
# command cannot redirect its output on every generator and shell, which this does.
# Usage: cmake "-DCOMMAND=program;arguments..." -DOUTPUT=FILE -P write_output.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${COMMAND} OUTPUT_FILE "${OUTPUT}.new" ERROR_VARIABLE said
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT said STREQUAL "")
  file(REMOVE "${OUTPUT}.new")
  message(FATAL_ERROR "${COMMAND} exited ${status}:\n${said}")
endif()
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
