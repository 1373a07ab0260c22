# Runs PROGRAM (with ARGS, standard input from INPUT if given) and fails
# unless it exits with 0 and its standard output equals the file EXPECTED.
set(input_option)
if(DEFINED INPUT)
  set(input_option INPUT_FILE ${INPUT})
endif()
execute_process(COMMAND ${PROGRAM} ${ARGS} ${input_option}
  OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${status}")
endif()
file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM}: output differs from ${EXPECTED}:\n${output}")
endif()
