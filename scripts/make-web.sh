#!/usr/bin/env bash
# Builds the web page into build-web/ with Debian's emscripten, over the native build's tools (mapinc) and
# the generated res/. Usage: make-web.sh <native build> <jobs>
set -euo pipefail
native=${1:-build}
jobs=${2:-2}
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# The link's node scripts need Debian's acorn module.
export NODE_PATH=/usr/share/nodejs
cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DZEB_HOST_TOOLS="$PWD/$native/tools" >build-web.log 2>&1 || { cat build-web.log; exit 1; }
rm -f build-web.log
cmake --build build-web -j"$jobs" --target kazpi pacing picture_hash
