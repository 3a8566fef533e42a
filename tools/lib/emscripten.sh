# Sourced by the scripts that run Debian's Emscripten (emcc, emcmake, em++ under CMake).
# Its JavaScript modules (acorn and friends) where Debian puts them.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# Debian's Python, which Debian's Emscripten is made for: its commands run whatever `python3`
# comes first in PATH, on some machines a version manager's shim that costs a third of a second
# a call (half of a small file's compile; the libraries are a few hundred of them).
export EMSDK_PYTHON=/usr/bin/python3
