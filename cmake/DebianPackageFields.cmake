# Run by CPack after it has made the .debs (CPACK_POST_BUILD_SCRIPTS): adds
# to each package's control file the Multi-Arch field, which CPack's DEB
# generator does not write, and builds the package again from its unpacked
# tree with dpkg-deb, files owned by root, time stamps held at
# SOURCE_DATE_EPOCH.
#
# Expects CPACK_ORVANE_MULTI_ARCH (PACKAGE=VALUE items), CPACK_ORVANE_DPKG_DEB
# and CPACK_PACKAGE_FILES, the packages CPack made.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${CPACK_ORVANE_DPKG_DEB}" --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${tree}/DEBIAN/control" control)
  if(NOT control MATCHES "(^|\n)Package: ([^\n]+)\n")
    message(FATAL_ERROR "${deb}: no Package field")
  endif()
  set(package "${CMAKE_MATCH_2}")
  set(multiArch "")
  foreach(item IN LISTS CPACK_ORVANE_MULTI_ARCH)
    if(item MATCHES "^${package}=(.+)$")
      set(multiArch "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT multiArch)
    message(FATAL_ERROR "${deb}: no Multi-Arch value for ${package}")
  endif()
  # After the Architecture field, where Debian's own packages have it.
  string(REGEX REPLACE "(^|\n)(Architecture: [^\n]+\n)" "\\1\\2Multi-Arch: ${multiArch}\n" control "${control}")
  if(NOT control MATCHES "\nMulti-Arch: ")
    message(FATAL_ERROR "${deb}: no Architecture field to put Multi-Arch after")
  endif()
  file(WRITE "${tree}/DEBIAN/control" "${control}")
  execute_process(COMMAND "${CPACK_ORVANE_DPKG_DEB}" --root-owner-group --build "${tree}" "${deb}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
