# orvane_library(<target> <name>)
#
# Makes <target> one of the library's parts as users see it: the alias
# orvane::<name> in the build tree and the same name when installed, C++17
# carried by the target, and the include paths. Users see include/ alone,
# where the public headers live as <orvane/<part>/<header>.h>, in the build
# tree and installed alike. The source root, through which the part's own
# files reach the internal headers beside the sources ("scanner/
# character_source.h"), is private to the part and never exported.
function(orvane_library target name)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()

  add_library(orvane::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  target_compile_features(${target} ${scope} cxx_std_17)
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  set_property(GLOBAL APPEND PROPERTY ORVANE_LIBRARY_TARGETS ${target})
endfunction()
