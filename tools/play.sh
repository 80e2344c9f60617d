#!/usr/bin/env bash
# Installs what is missing, builds Skyraid and runs it from its run directory.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --target skyraid
cd "$root/build/game"
if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY: running under Xvfb (nothing will be visible)." >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./skyraid
fi
exec ./skyraid
