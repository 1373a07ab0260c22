# Runs at install time: copies each public header to
# <prefix>/<includedir>/orvane/<folder>/, with the includes of the library's
# own headers ("support/error.h") turned into the installed spelling
# ("orvane/support/error.h"), so that the installed headers need only
# <prefix>/<includedir> on the include path.
#
# Expects orvane_source_dir, orvane_staging_dir, orvane_include_dest and
# orvane_headers (folder/header, a list) from the install rule.
if(IS_ABSOLUTE "${orvane_include_dest}")
  set(destination "${orvane_include_dest}")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${orvane_include_dest}")
endif()

foreach(header IN LISTS orvane_headers)
  file(READ "${orvane_source_dir}/${header}" text)
  string(REGEX REPLACE "#include \"(support|collections|scanner|platform)/" "#include \"orvane/\\1/" text "${text}")
  set(staged "${orvane_staging_dir}/orvane/${header}")
  file(WRITE "${staged}" "${text}")
  get_filename_component(folder "${header}" DIRECTORY)
  file(INSTALL DESTINATION "${destination}/orvane/${folder}" TYPE FILE FILES "${staged}")
endforeach()
