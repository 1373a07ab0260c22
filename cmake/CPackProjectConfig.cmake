# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
# The packages' time stamps are the day of the latest version in
# CHANGELOG.md (CPACK_ORVANE_SOURCE_DATE_EPOCH), as Debian takes them from a
# package's changelog, unless the caller sets SOURCE_DATE_EPOCH itself: the
# same sources give the same packages to the byte.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ORVANE_SOURCE_DATE_EPOCH}")
endif()
