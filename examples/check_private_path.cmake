# Builds TARGET in BUILD_DIR and passes only if the compiler could not find
# the header that the target's one source includes: any other outcome (it
# compiled, or failed for another reason) fails.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(status EQUAL 0)
  message(FATAL_ERROR "${TARGET}: a header from beside the library's sources was found on the user's include path")
endif()
if(NOT "${output}${errors}" MATCHES "No such file or directory|file not found")
  message(FATAL_ERROR "${TARGET} failed, but not for a missing header:\n${output}${errors}")
endif()
