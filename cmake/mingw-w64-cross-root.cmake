# What both mingw-w64 toolchain files set alike, for the compilers of
# ORVANE_MINGW_TRIPLET with the name suffix ORVANE_MINGW_COMPILER_SUFFIX
# (empty for none): the target system, the compilers, and a search for
# libraries and headers in the cross root only, while programs run on the
# build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER ${ORVANE_MINGW_TRIPLET}-gcc${ORVANE_MINGW_COMPILER_SUFFIX})
set(CMAKE_CXX_COMPILER ${ORVANE_MINGW_TRIPLET}-g++${ORVANE_MINGW_COMPILER_SUFFIX})
set(CMAKE_RC_COMPILER ${ORVANE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
