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
  # A stripped install (the packages') drops the compiler's notes as well, as
  # Debian's own packages do.
  if(CMAKE_STRIP AND NOT WIN32)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${programDir}/$<TARGET_FILE_NAME:json-demo>\" COMMAND_ERROR_IS_FATAL ANY)
      endif()" COMPONENT program)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/app/sample/quorvel-primitive-data.txt
    DESTINATION ${sampleDir} COMPONENT program)
endif()

# The documents that come with each component: on Windows a README for the
# person who unpacks the program; elsewhere, as Debian has them, the manual
# page and, in share/doc/<package>/, a README and the changelog of the
# package the component becomes (cmake/OrvanePackaging.cmake), compressed as
# gzip -9n does, without a time stamp, so that the same sources give the
# same files.
# The packages' maintainer, who signs the changelogs too. The project has no
# mail address of its own yet: the host is one reserved for no delivery
# (.invalid), so that no one else's is named. Set it to the maintainer's
# when packages are published.
set(ORVANE_PACKAGE_CONTACT "The Orvane developers <packages@orvane.invalid>"
  CACHE STRING "The packages' maintainer, name and mail address")
set(ORVANE_PROGRAM_PACKAGE json-demo)
set(ORVANE_DEVELOPMENT_PACKAGE liborvane-dev)
if(WIN32)
  if(TARGET json-demo)
    install(FILES ${PROJECT_SOURCE_DIR}/app/README-windows.txt DESTINATION . RENAME README.txt COMPONENT program)
  endif()
else()
  find_program(ORVANE_GZIP gzip)
  include(${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  set(docs ${PROJECT_BINARY_DIR}/docs)
  # orvane_install_compressed(<file> <destination> <component> [RENAME <name>])
  function(orvane_install_compressed file destination component)
    get_filename_component(name ${file} NAME)
    if(ARGV3 STREQUAL "RENAME")
      set(name ${ARGV4})
    endif()
    if(ORVANE_GZIP)
      execute_process(COMMAND ${ORVANE_GZIP} -9n -c ${file} OUTPUT_FILE ${docs}/${component}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
      install(FILES ${docs}/${component}/${name}.gz DESTINATION ${destination} COMPONENT ${component})
    else()
      install(FILES ${file} DESTINATION ${destination} RENAME ${name} COMPONENT ${component})
    endif()
  endfunction()
  file(MAKE_DIRECTORY ${docs}/program ${docs}/development)

  set(packages)
  if(TARGET json-demo)
    # The manual page names the project's version in its footer.
    configure_file(${PROJECT_SOURCE_DIR}/app/json-demo.1 ${docs}/json-demo.1 @ONLY)
    orvane_install_compressed(${docs}/json-demo.1 ${CMAKE_INSTALL_MANDIR}/man1 program)
    list(APPEND packages program ${ORVANE_PROGRAM_PACKAGE})
  endif()
  list(APPEND packages development ${ORVANE_DEVELOPMENT_PACKAGE})
  while(packages)
    list(POP_FRONT packages component package)
    orvane_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${docs}/${component}/changelog ${package}
      "${ORVANE_PACKAGE_CONTACT}")
    orvane_install_compressed(${docs}/${component}/changelog ${CMAKE_INSTALL_DATADIR}/doc/${package} ${component})
    # A short README for the package's user, not the project's own.
    orvane_install_compressed(${PROJECT_SOURCE_DIR}/docs/packages/${package}.README
      ${CMAKE_INSTALL_DATADIR}/doc/${package} ${component} RENAME README)
  endwhile()
  if(TARGET json-demo)
    # The sample is the data file the program reads, in the folder it is
    # run from, not documentation to be read.
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/json-demo.lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${ORVANE_PROGRAM_PACKAGE} COMPONENT program)
  endif()
endif()

get_property(libraryTargets GLOBAL PROPERTY ORVANE_LIBRARY_TARGETS)
# The console part's process entry is one object file, installed at a plain
# path, lib/<multiarch>/orvane/console_entry.o: an object library's own
# install puts it under the build configuration and the source's path
# (orvane/objects-Release/orvane_entry/posix/posix_entry.cpp.o). Installed,
# orvane::console is that file, linked ahead of the runner and the console
# it calls into.
if(TARGET orvane_entry)
  list(REMOVE_ITEM libraryTargets orvane_entry)
  set(ORVANE_ENTRY_OBJECT console_entry${CMAKE_CXX_OUTPUT_EXTENSION})
  install(FILES $<TARGET_OBJECTS:orvane_entry> DESTINATION ${CMAKE_INSTALL_LIBDIR}/orvane
    RENAME ${ORVANE_ENTRY_OBJECT} COMPONENT development)
  add_library(orvane_console_installed INTERFACE)
  set_target_properties(orvane_console_installed PROPERTIES EXPORT_NAME console)
  target_link_libraries(orvane_console_installed INTERFACE
    "$<INSTALL_INTERFACE:$<INSTALL_PREFIX>/${CMAKE_INSTALL_LIBDIR}/orvane/${ORVANE_ENTRY_OBJECT}>" orvane_platform)
  get_target_property(entryLinkOptions orvane_entry INTERFACE_LINK_OPTIONS)
  if(entryLinkOptions)
    target_link_options(orvane_console_installed INTERFACE ${entryLinkOptions})
  endif()
  list(APPEND libraryTargets orvane_console_installed)
endif()
install(TARGETS ${libraryTargets} EXPORT orvaneTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  # The shared objects and their version links; a .deb of the library is a
  # development package, so its SONAME links come along.
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  COMPONENT development)
# A stripped install strips the archives of their debugging information
# and the compiler's notes too, as Debian's own packages do; the shared
# objects are stripped by the rule above, the notes left here.
if(CMAKE_STRIP AND NOT WIN32)
  foreach(target ${libraryTargets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
      install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment --remove-section=.note
            --enable-deterministic-archives
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}>\"
            COMMAND_ERROR_IS_FATAL ANY)
        endif()" COMPONENT development)
    endif()
  endforeach()
endif()

# The include tree as it is: the public headers, and under internal/ what
# their inline code needs.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/orvane
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# orvane/version.h, made from the project's version in the build tree.
install(FILES ${PROJECT_BINARY_DIR}/include/orvane/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvane COMPONENT development)

# A pkg-config file per part, for builds other than CMake's:
#     c++ $(pkg-config --cflags orvane-scanner) main.cpp $(pkg-config --libs orvane-scanner)
# Prepared here, finished at install time with the prefix installed to.
set(pcStaging ${PROJECT_BINARY_DIR}/pkgconfig)
set(pcFiles)
function(orvane_pkgconfig part description requires libs)
  set(ORVANE_PC_PART ${part})
  set(ORVANE_PC_DESCRIPTION "${description}")
  set(ORVANE_PC_REQUIRES "${requires}")
  set(ORVANE_PC_LIBS "${libs}")
  set(ORVANE_PC_CFLAGS "${ARGN}")
  # The prefix is left for the install to fill in.
  set(ORVANE_PC_PREFIX "@ORVANE_PC_PREFIX@")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/orvane.pc.in ${pcStaging}/orvane-${part}.pc.in @ONLY)
  set(pcFiles ${pcFiles} orvane-${part}.pc PARENT_SCOPE)
endfunction()
set(scannerCflags)
if(ORVANE_SCANNER_PLAIN_READS)
  set(scannerCflags " -DORVANE_SCANNER_PLAIN_READS=1")
endif()
set(supportCflags)
if(ORVANE_LIBRARY_TYPE STREQUAL "SHARED")
  set(supportCflags " -DORVANE_SHARED")
endif()
# Plain allocation is the library's and its users' alike (block_pool.h).
if(ORVANE_PLAIN_ALLOCATION)
  string(APPEND supportCflags " -DORVANE_PLAIN_ALLOCATION=1")
endif()
orvane_pkgconfig(support "The error channel, integer conversion and the word set" "" "-L\${libdir} -lorvane_support"
  "${supportCflags}")
orvane_pkgconfig(collections "Vector, Stack, the AVL-tree Map and its for-each ranges" "orvane-support = ${PROJECT_VERSION}"
  "-L\${libdir} -lorvane_collections")
orvane_pkgconfig(scanner "The configurable token scanner"
  "orvane-collections = ${PROJECT_VERSION}, orvane-support = ${PROJECT_VERSION}" "-L\${libdir} -lorvane_scanner"
  "${scannerCflags}")
if(TARGET orvane_entry)
  # The process entry is an object file; the program supplies applicationMain.
  orvane_pkgconfig(console "The console environment: process entry, runner and console" "orvane-support = ${PROJECT_VERSION}"
    "\${libdir}/orvane/${ORVANE_ENTRY_OBJECT} -L\${libdir} -lorvane_platform")
endif()
install(CODE "
  set(orvane_pc_staging \"${pcStaging}\")
  set(orvane_pc_files \"${pcFiles}\")
  set(orvane_pc_dest \"${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_pkgconfig.cmake\")"
  COMPONENT development)

install(EXPORT orvaneTargets NAMESPACE orvane:: DESTINATION ${ORVANE_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/orvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/orvaneConfig.cmake INSTALL_DESTINATION ${ORVANE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/orvaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/orvaneConfig.cmake ${PROJECT_BINARY_DIR}/orvaneConfigVersion.cmake
  DESTINATION ${ORVANE_CMAKE_DIR} COMPONENT development)
