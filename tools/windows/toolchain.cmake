# Cross-building the game for 64-bit Windows on Debian 12 with mingw-w64:
#
#   tools/windows/build-deps          # once: zlib, libpng, FreeType, SDL2 and GoogleTest
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=tools/windows/toolchain.cmake
#
# The libraries are looked for only in the folder tools/windows/build-deps built them into
# (BRUMVIK_WINDOWS_DEPS, or that script's answer to --prefix); the compilers and the
# programs run during the build come from this machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRUMVIK_WINDOWS_HOST x86_64-w64-mingw32)
# The -posix compilers: the default ones use the win32 thread model and have no std::thread.
set(CMAKE_C_COMPILER ${BRUMVIK_WINDOWS_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRUMVIK_WINDOWS_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${BRUMVIK_WINDOWS_HOST}-windres)
set(CMAKE_AR ${BRUMVIK_WINDOWS_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${BRUMVIK_WINDOWS_HOST}-gcc-ranlib-posix CACHE FILEPATH "")

include(${CMAKE_CURRENT_LIST_DIR}/../lib/deps-prefix.cmake)
brumvik_deps_prefix(BRUMVIK_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/build-deps "Windows")

set(CMAKE_FIND_ROOT_PATH "${BRUMVIK_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config (SDL2's and FreeType's own builds ask it) sees only the libraries built for Windows.
set(ENV{PKG_CONFIG_LIBDIR} "${BRUMVIK_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Programs link the C and C++ runtimes and the thread library in, so they need no DLL beside
# them. Wine runs the tests and tools built here, through wine-run.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
