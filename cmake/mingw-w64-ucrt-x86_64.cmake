# Cross-compiling for 64-bit Windows with mingw-w64 on Linux, against the
# universal C runtime (ucrtbase and its api-ms-win-crt-* forwarders) in place
# of msvcrt: Debian's g++-mingw-w64-ucrt64 (Debian 13 and later). Its
# compilers have the posix threading model, with std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVANE_MINGW_TRIPLET x86_64-w64-mingw32ucrt)
set(CMAKE_C_COMPILER ${ORVANE_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ORVANE_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${ORVANE_MINGW_TRIPLET}-windres)

# Libraries and headers come from the cross root only; programs run on the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ORVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
