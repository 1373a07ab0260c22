# Runs PROGRAM (with ARGS, standard input from INPUT, or else from nothing)
# and fails unless it exits with 0, writes nothing to standard error, and its
# standard output equals the file EXPECTED. No stream is a terminal, so the
# console program neither paints one nor waits for Enter.
if(NOT DEFINED INPUT)
  if(WIN32)
    set(INPUT NUL)
  else()
    set(INPUT /dev/null)
  endif()
endif()
execute_process(COMMAND ${PROGRAM} ${ARGS} INPUT_FILE ${INPUT}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} exited with ${status}; standard error:\n${errors}")
endif()
file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM}: output differs from ${EXPECTED}:\n${output}")
endif()
