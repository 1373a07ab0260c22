# GoogleTest built from its sources with this build's compiler and standard
# library, once, into a prefix of the build tree, where find_package(GTest)
# then finds it. For a standard library that the system's prebuilt
# GoogleTest was not built with (libc++): a test program must link a
# GoogleTest of its own standard library.
#
#     -DORVANE_GTEST_SOURCE_DIR=/usr/src/googletest   (Debian's googletest package)
set(orvane_gtest_prefix ${CMAKE_BINARY_DIR}/googletest)
if(NOT EXISTS ${orvane_gtest_prefix}/installed/lib/cmake/GTest/GTestConfig.cmake)
  message(STATUS "Building GoogleTest from ${ORVANE_GTEST_SOURCE_DIR} into ${orvane_gtest_prefix}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${ORVANE_GTEST_SOURCE_DIR} -B ${orvane_gtest_prefix}/build
            -G ${CMAKE_GENERATOR}
            -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
            "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
            -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
            -DCMAKE_INSTALL_PREFIX=${orvane_gtest_prefix}/installed
            -DCMAKE_INSTALL_LIBDIR=lib
            -DINSTALL_GTEST=ON
    OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${orvane_gtest_prefix}/build --target install
    OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
endif()
list(PREPEND CMAKE_PREFIX_PATH ${orvane_gtest_prefix}/installed)
