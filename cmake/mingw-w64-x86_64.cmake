# Cross-compiling for 64-bit Windows with mingw-w64 on Linux.
# The posix threading variant is the one whose C++ library has std::thread
# and std::mutex; the plain win32 variant lacks them.
set(ORVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(ORVANE_MINGW_COMPILER_SUFFIX -posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-cross-root.cmake)
