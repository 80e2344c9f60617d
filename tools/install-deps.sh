#!/usr/bin/env bash
# Installs the Debian packages Kestrix needs to build, test and run, when they are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  clang-format clang-tidy             # format and lint gates
  clang libclang-rt-14-dev            # libFuzzer targets
  libsfml-dev libopenal1 libx11-dev libxext-dev  # window, drawing, input, audio
  libfreetype-dev                     # which glyphs the window's font has (its character map)
  libgl1-mesa-dri                     # software OpenGL for windows under Xvfb
  fonts-dejavu-core                   # the default font, DejaVu Sans Mono
  libgtest-dev libbenchmark-dev       # tests and benchmarks
  libtcod-dev                         # a peer library the benchmarks compare with (bench only)
  libbox2d-dev                        # the world benchmark's broad-phase peer (bench only)
  zlib1g-dev                          # reading compressed picture files
  emscripten chromium                 # the web build and its tests in a real browser
  doxygen                             # the API reference (the docs target)
  lintian                             # the Debian package's checks
  tmux                                # terminal front-end tests
  xvfb xauth xdotool x11-utils x11-apps imagemagick  # display tests, real input, screenshots
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages and not root: run as root, or install them: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
