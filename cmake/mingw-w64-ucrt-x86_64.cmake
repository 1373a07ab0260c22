# Cross-compiling for 64-bit Windows with mingw-w64 on Linux, against the
# universal C runtime (ucrtbase and its api-ms-win-crt-* forwarders) in place
# of msvcrt: Debian's g++-mingw-w64-ucrt64 (Debian 13 and later). Its
# compilers have the posix threading model, with std::thread and std::mutex.
set(ORVANE_MINGW_TRIPLET x86_64-w64-mingw32ucrt)
set(ORVANE_MINGW_COMPILER_SUFFIX "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-cross-root.cmake)
