# orvane_library(<target> <name>)
#
# Makes <target> one of the library's parts as users see it: the alias
# orvane::<name> in the build tree and the same name when installed, C++17
# carried by the target, and the include paths. Users see include/ alone,
# where the public headers live as <orvane/<part>/<header>.h>, in the build
# tree and installed alike. The source root, through which the part's own
# files reach the internal headers beside the sources ("scanner/
# character_source.h"), is private to the part and never exported.
#
# Every part is position-independent, so that its archive links into a
# user's shared object too, and is compiled with its symbols hidden but for
# those marked ORVANE_EXPORT (orvane/support/export.h). Built as a shared
# object (BUILD_SHARED_LIBS, see ORVANE_LIBRARY_TYPE), it carries the
# project's version and, as its SONAME, the major version.
function(orvane_library target name)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()

  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set_target_properties(${target} PROPERTIES
      POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    # Position-independent code may have its exported functions replaced by
    # another object's at load time, and GCC then inlines none of them
    # into their callers; the library's own calls need not allow for that.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-fno-semantic-interposition>)
  endif()
  if(type STREQUAL "SHARED_LIBRARY")
    # Installed, a part finds the parts it needs beside itself, wherever the
    # prefix is: a program that links only the scanner still loads support.
    set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
      INSTALL_RPATH "$ORIGIN")
  endif()

  add_library(orvane::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  target_compile_features(${target} ${scope} cxx_std_17)
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  set_property(GLOBAL APPEND PROPERTY ORVANE_LIBRARY_TARGETS ${target})
endfunction()

# The kind of library the parts are built as: shared objects when
# BUILD_SHARED_LIBS asks for them, static archives otherwise and always on
# Windows, where the program is linked statically and the library is offered
# as archives only.
if(BUILD_SHARED_LIBS AND NOT WIN32)
  set(ORVANE_LIBRARY_TYPE SHARED)
else()
  set(ORVANE_LIBRARY_TYPE STATIC)
endif()
