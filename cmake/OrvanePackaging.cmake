# Packages, made by `make package` (cpack --preset deb / zip) into
# build/packages/:
# - on Linux, two .debs, one per install component: json-demo (the program,
#   its manual page and the sample data) and liborvane-dev (the library's
#   archives in the multiarch directory, its headers, its CMake and
#   pkg-config files), each with its changelog and README in
#   /usr/share/doc/<package>/;
# - in the mingw-w64 cross build, a .zip with the statically linked
#   json-demo.exe beside the sample data and a README, and nothing else (the
#   library is not offered for Windows).
# Programs and shared objects are stripped in both.
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "The Orvane developers")
# The maintainer: ORVANE_PACKAGE_CONTACT (cmake/OrvaneInstall.cmake).
set(CPACK_PACKAGE_CONTACT "${ORVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/build/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL program)
  set(CPACK_SYSTEM_NAME windows-x86_64)
  set(CPACK_ARCHIVE_PROGRAM_FILE_NAME orvane-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  # The DEB generator puts the package summary before a component's
  # description unless it is CPack's default; each component's description
  # begins with its own synopsis instead.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL program development)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

  set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ${ORVANE_PROGRAM_PACKAGE})
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
  # The first line is the synopsis, the rest the extended description (no
  # CPACK_PACKAGE_DESCRIPTION_SUMMARY is set, which CPack would put first).
  set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "reads a reduced JSON dialect and prints it back with sorted keys
json-demo reads a reduced dialect of JSON (unsigned integers, strings kept
as written, true and false, arrays and dictionaries nested up to 1000
levels) from quorvel-primitive-data.txt in its current directory and
prints every value back on a line of its own, compact, dictionary keys in
ascending byte order. A malformed value prints its message instead, and
reading goes on. On a terminal the program gives it its own colours and
title and waits for Enter at the end; redirected, it prints the same text
and waits for no one.
.
The package holds the program, its manual page and a sample data file in
/usr/share/orvane/.")
  # The program's shared libraries (the C++ runtime) become its
  # dependencies.
  find_program(ORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(ORVANE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
  endif()

  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${ORVANE_DEVELOPMENT_PACKAGE})
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "C++17 token scanner, checked containers and console environment
Orvane is a small C++17 support library: a configurable token scanner
(words, numbers, quoted strings, operators, comments, push-back),
index-checked containers (Vector, Stack and an AVL-tree Map with in-order
for-each iteration), one error channel with integer conversion, and a
console environment that gives a program its own console window on Windows
and the terminal on POSIX systems.
.
This package holds the static archives, the headers under
/usr/include/orvane/, the CMake package for find_package(orvane) and the
pkg-config files orvane-support, orvane-collections, orvane-scanner and
orvane-console.")
  # The archives hold C++ compiled against the system's C++ library.
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libstdc++-12-dev | libstdc++-dev")

  # Multi-Arch: the program serves a system of any architecture (foreign);
  # the development package of each architecture installs beside the
  # others' (same), its architecture's files in its multiarch directory and
  # the same headers and documents as theirs. CPack writes no such field:
  # cmake/DebianPackageFields.cmake adds it to the finished packages.
  find_program(ORVANE_DPKG_DEB dpkg-deb)
  if(ORVANE_DPKG_DEB)
    set(CPACK_ORVANE_DPKG_DEB ${ORVANE_DPKG_DEB})
    set(CPACK_ORVANE_MULTI_ARCH "${ORVANE_PROGRAM_PACKAGE}=foreign;${ORVANE_DEVELOPMENT_PACKAGE}=same")
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianPackageFields.cmake)
  else()
    message(STATUS "No dpkg-deb: the .debs will have no Multi-Arch field")
  endif()
endif()

# The packages' time stamps (cmake/CPackProjectConfig.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake)
orvane_changelog_epoch(${PROJECT_SOURCE_DIR}/CHANGELOG.md CPACK_ORVANE_SOURCE_DATE_EPOCH)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake)

include(CPack)
