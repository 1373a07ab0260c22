# orvane_python_cases(<var> <python> <harness>): the names of the cases a
# Python test harness holds, read at configure time from `<harness> --list`
# (one name a line; in a sanitizer build without the cases that limit the
# address space), so that the cases are listed in the harness alone. A
# change to the harness configures again.
function(orvane_python_cases var python harness)
  set(listing --list)
  # A limit of address space leaves a sanitizer no room for its shadow
  # memory: the cases that set one are left out of a sanitizer build.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    list(APPEND listing --no-address-limit)
  endif()
  execute_process(COMMAND ${python} ${harness} ${listing}
    OUTPUT_VARIABLE listed ERROR_VARIABLE problem RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${harness} --list failed (${status}): ${problem}")
  endif()
  string(STRIP "${listed}" listed)
  string(REPLACE "\n" ";" cases "${listed}")
  if(NOT cases)
    message(FATAL_ERROR "${harness} --list named no cases")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${harness} ${PROJECT_SOURCE_DIR}/tests/testing/demo_program.py)
  set(${var} ${cases} PARENT_SCOPE)
endfunction()
