#!/usr/bin/env bash
# Builds the web edition into build-web/site: index.html, tarve_page.js,
# tarve_audio.js, tarve.js, tarve.wasm and the two data files, which is all a
# static web server needs. Installs what is missing (Debian's emscripten,
# node-acorn, the libxmp source); the data files come from the native build
# in build/ (built here first when missing).
#   tools/web/build_web.sh [-jN]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=${1:--j$(nproc)}
tools/install_packages.sh build-essential cmake pkg-config libsdl2-dev libxmp-dev libpng-dev emscripten node-acorn
tools/web/fetch_libxmp.sh build-web/libxmp-src
# emcc runs JavaScript tools that need acorn, where Debian's node-acorn puts it.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ ! -f build/TARVE.DAT ] || [ ! -f build/TARVE.MOD ]; then
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARVE_TESTS=OFF -DTARVE_BENCH=OFF >/dev/null
  fi
  cmake --build build "$jobs" --target generate_archive tarve_music
fi
if [ ! -f build-web/cmake/CMakeCache.txt ]; then
  emcmake cmake -S platform/web -B build-web/cmake -DCMAKE_BUILD_TYPE=Release \
    -DTARVE_XMP_SOURCE="$root/build-web/libxmp-src" -DTARVE_WEB_OUT="$root/build-web/site" >/dev/null
fi
cmake --build build-web/cmake "$jobs"
for f in TARVE.DAT TARVE.MOD; do
  cmp -s "build/$f" "build-web/site/$f" || cp "build/$f" "build-web/site/$f"
done
echo "web edition in build-web/site"
