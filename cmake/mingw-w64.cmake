# Cross-build for 64-bit Windows with the Debian MinGW-w64 compilers. The
# posix thread model is the one whose library has std::mutex and
# std::thread. Everything is linked statically, so the executables need no
# compiler or zlib DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELLUMO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELLUMO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELLUMO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VELLUMO_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELLUMO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Run the test executables through Wine where CMake asks for an emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# -O2 as in the native build: GCC 12 at -O3 warns falsely (-Wrestrict) inside
# the standard library's string concatenation ("|" + std::string(...)), and
# the Windows build makes warnings errors. Set as the cache value itself:
# CMake appends its own "-O3 -DNDEBUG" to a CMAKE_CXX_FLAGS_RELEASE_INIT, and
# the later -O3 is the one that counts.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a Release build" FORCE)
