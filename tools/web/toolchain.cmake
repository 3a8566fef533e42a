# Building the game for the browser with Debian's Emscripten:
#
#   tools/web/build-deps          # once: zlib, libpng, FreeType and SDL2 for WebAssembly
#   cmake -S . -B build/web-cmake -DCMAKE_TOOLCHAIN_FILE=tools/web/toolchain.cmake ...
#
# (tools/build-web does both and lays out the page.) Emscripten's own toolchain file, with the
# libraries looked for in the folder tools/web/build-deps built them into as well as in
# Emscripten's system root (BRUMVIK_WEB_DEPS, or that script's answer to --prefix).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT BRUMVIK_WEB_DEPS)
  set(BRUMVIK_WEB_DEPS "$ENV{BRUMVIK_WEB_DEPS}")
endif()
if(NOT BRUMVIK_WEB_DEPS)
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build-deps --prefix
    OUTPUT_VARIABLE BRUMVIK_WEB_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE prefix_status)
  if(NOT prefix_status EQUAL 0)
    message(FATAL_ERROR "tools/web/build-deps --prefix failed")
  endif()
endif()
if(NOT EXISTS "${BRUMVIK_WEB_DEPS}/lib")
  message(FATAL_ERROR "No libraries for the web in ${BRUMVIK_WEB_DEPS}: "
                      "run tools/web/build-deps first")
endif()
# try_compile reads this file again in a project of its own: hand it the folder.
set(ENV{BRUMVIK_WEB_DEPS} "${BRUMVIK_WEB_DEPS}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${BRUMVIK_WEB_DEPS}")  # before Emscripten's own ports
set(ENV{PKG_CONFIG_LIBDIR} "${BRUMVIK_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Emscripten finds its JavaScript modules where Debian puts them.
set(ENV{NODE_PATH} "/usr/share/nodejs")
