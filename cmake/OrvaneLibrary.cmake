# orvane_library(<target> <name> [HEADERS header...])
#
# Makes <target> one of the library's parts as users see it: the alias
# orvane::<name> in the build tree and the same name when installed, C++17
# carried by the target, and the include paths. HEADERS are the part's public
# headers, relative to its folder; users include them as
# "orvane/<folder>/<header>", both from the build tree (through forwarding
# headers in <build>/include) and once installed (cmake/install_headers.cmake).
function(orvane_library target name)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()

  add_library(orvane::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  target_compile_features(${target} ${scope} cxx_std_17)
  # The source root, for the project's own includes by layer; the forwarding
  # headers, for users' includes under orvane/.
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(header ${ARG_HEADERS})
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/include/orvane/${folder}/${header}
      CONTENT "// Forwards to the source tree; the installed header is the file itself.\n#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n")
    set_property(GLOBAL APPEND PROPERTY ORVANE_PUBLIC_HEADERS ${folder}/${header})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ORVANE_LIBRARY_TARGETS ${target})
endfunction()
