# Building the game for the browser with Debian's Emscripten:
#
#   tools/web/build-deps          # once: zlib, libpng, FreeType and SDL2 for WebAssembly
#   cmake -S . -B build/web-cmake -DCMAKE_TOOLCHAIN_FILE=tools/web/toolchain.cmake ...
#
# (tools/build-web does both and lays out the page.) Emscripten's own toolchain file, with the
# libraries looked for in the folder tools/web/build-deps built them into as well as in
# Emscripten's system root (BRUMVIK_WEB_DEPS, or that script's answer to --prefix).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/../lib/deps-prefix.cmake)
brumvik_deps_prefix(BRUMVIK_WEB_DEPS ${CMAKE_CURRENT_LIST_DIR}/build-deps "the web")
list(PREPEND CMAKE_FIND_ROOT_PATH "${BRUMVIK_WEB_DEPS}")  # before Emscripten's own ports
set(ENV{PKG_CONFIG_LIBDIR} "${BRUMVIK_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Emscripten finds its JavaScript modules where Debian puts them.
set(ENV{NODE_PATH} "/usr/share/nodejs")
