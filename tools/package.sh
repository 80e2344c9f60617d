#!/bin/sh
# Makes the Debian package (engine for game programmers, Skyraid for players) with cpack.
#   tools/package.sh [BUILD_DIR]     default: build-package beside the sources
# A BUILD_DIR without a CMake cache is configured first (release, no tests). Prints the
# path of the .deb it made. Install it with: apt install ./kestrix_VERSION_ARCH.deb
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-package}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build_dir" --parallel 2 >/dev/null
rm -f "$build_dir"/package/*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
ls "$build_dir"/package/*.deb
