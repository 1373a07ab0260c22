# ORVANE_DEBIAN_BUILD_FLAGS: the project's own targets compiled and linked
# with the hardening flags of Debian's packages, as dpkg-buildflags gives
# them with BIND_NOW added (_FORTIFY_SOURCE, the stack protector, the format
# checks, read-only relocations bound at start-up), so that the program and
# the archives of the packages are built as Debian builds its own. The
# optimisation and debugging flags are left to the build type. On in the
# program preset, which the packages are made from.
option(ORVANE_DEBIAN_BUILD_FLAGS "Compile and link with Debian's hardening flags (dpkg-buildflags)" OFF)
if(ORVANE_DEBIAN_BUILD_FLAGS AND NOT WIN32)
  find_program(ORVANE_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT ORVANE_DPKG_BUILDFLAGS)
    message(STATUS "No dpkg-buildflags (Debian's dpkg-dev): built without Debian's hardening flags")
  else()
    set(orvane_debian_flags)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      # Run from the source tree, whose path the flags then map to ".", so
      # that no build's path goes into what it builds.
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow
                "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${ORVANE_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      if(kind STREQUAL "LDFLAGS")
        add_link_options(${flags})
      else()
        add_compile_options(${flags})
      endif()
      list(APPEND orvane_debian_flags ${flags})
    endforeach()
    list(JOIN orvane_debian_flags " " orvane_debian_flags)
    message(STATUS "Debian's build flags: ${orvane_debian_flags}")
  endif()
endif()
