# What `cmake --install` and the packages hold, in two components:
# - program: json-demo and the sample data it reads;
# - development: the library's archives, its public headers under
#   include/orvane/, and the CMake package files for find_package(orvane).
include(CMakePackageConfigHelpers)

set(ORVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/orvane)

# On Windows the program and its data file lie side by side, so that the
# program started from its folder finds the file in its current directory.
if(WIN32)
  set(programDir .)
  set(sampleDir .)
else()
  set(programDir ${CMAKE_INSTALL_BINDIR})
  set(sampleDir ${CMAKE_INSTALL_DATADIR}/orvane)
endif()
if(TARGET json-demo)
  install(TARGETS json-demo RUNTIME DESTINATION ${programDir} COMPONENT program)
  install(FILES ${PROJECT_SOURCE_DIR}/app/sample/quorvel-primitive-data.txt
    DESTINATION ${sampleDir} COMPONENT program)
endif()

get_property(libraryTargets GLOBAL PROPERTY ORVANE_LIBRARY_TARGETS)
install(TARGETS ${libraryTargets} EXPORT orvaneTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  # The console environment's process entry, an object file of its own.
  OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/orvane COMPONENT development)

# The include tree as it is: the public headers, and under internal/ what
# their inline code needs.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/orvane
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

install(EXPORT orvaneTargets NAMESPACE orvane:: DESTINATION ${ORVANE_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/orvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/orvaneConfig.cmake INSTALL_DESTINATION ${ORVANE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/orvaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/orvaneConfig.cmake ${PROJECT_BINARY_DIR}/orvaneConfigVersion.cmake
  DESTINATION ${ORVANE_CMAKE_DIR} COMPONENT development)
