#!/usr/bin/env bash
# Builds the browser versions of Skyraid and the maze example (Emscripten) into build-web/
# and serves them on 127.0.0.1 with an index page that links them.
#
#   tools/web.sh [--port PORT] [--build-only]
#
# The pages are in build-web/site/. Skyraid takes ?replay=FILE (a replay file served beside
# the page) and &fast=1; see docs/web.md.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
port=8000
build_only=0
while [ $# -gt 0 ]; do
  case $1 in
    --port) port=${2:?--port wants a number}; shift 2 ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (--port PORT, --build-only)" >&2; exit 2 ;;
  esac
done
case $port in ''|*[!0-9]*) echo "web.sh: --port wants a number, not '$port'" >&2; exit 2 ;; esac

"$root/tools/install-deps.sh"

build="$root/build-web"
mkdir -p "$build"
# Emscripten builds its system libraries into a cache on first use; Debian's default cache
# is beside the compiler, which only root may write.
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="$HOME/.emscripten_cache"
fi
# Debian's emscripten finds its JavaScript tools there.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# The native build's warnings, as errors.
if ! emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX_WERROR=ON \
      "-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log"; echo "web.sh: configure failed" >&2; exit 1
fi
cmake --build "$build" -j "${KX_JOBS:-$(nproc)}"

# The site: the index page and every game's page with its script, program and data.
site="$build/site"
mkdir -p "$site"
# The index, the offline worker, the app manifest and its icon.
for file in index.html sw.js manifest.webmanifest icon.svg; do cp "$root/web/$file" "$site/"; done
for game in "$build/game/skyraid" "$build/examples/maze/maze"; do
  for ext in html js wasm data; do cp "$game.$ext" "$site/"; done
done
echo "web.sh: the pages are in $site"

[ $build_only -eq 1 ] && exit 0
echo "web.sh: serving http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
