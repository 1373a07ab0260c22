# Runs at install time: writes the pkg-config files prepared at configure
# time (cmake/orvane.pc.in) with the prefix being installed to, which only
# the install knows (a .deb installs to /usr, `cmake
# --install --prefix DIR` to DIR), and installs them.
#
# Expects orvane_pc_staging (the prepared files' folder), orvane_pc_files
# and orvane_pc_dest (libdir/pkgconfig) from the install rule.
if(IS_ABSOLUTE "${orvane_pc_dest}")
  set(destination "${orvane_pc_dest}")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${orvane_pc_dest}")
endif()
foreach(file IN LISTS orvane_pc_files)
  file(READ "${orvane_pc_staging}/${file}.in" text)
  string(REPLACE "@ORVANE_PC_PREFIX@" "${CMAKE_INSTALL_PREFIX}" text "${text}")
  file(WRITE "${orvane_pc_staging}/${file}" "${text}")
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${orvane_pc_staging}/${file}")
endforeach()
