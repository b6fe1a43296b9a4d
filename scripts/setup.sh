#!/usr/bin/env bash
# Installs the Debian packages Gloamhollow needs to build, play and test, and
# no others.
# Quick when everything is present; as root it runs apt-get, otherwise it
# prints the command to run.
set -euo pipefail

packages=(
  # The build: compilers (GCC and clang), CMake, the libraries, the fonts the
  # asset generator copies into the pack, help2man for the man page.
  build-essential clang cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libpugixml-dev libcairo2-dev fonts-dejavu-core help2man
  # The tests and benchmarks; dpkg-dev and file let CPack work out the .deb's
  # dependencies; the window tests talk to the X server (libx11-dev) under
  # Xvfb with a window manager; bench/run builds with Ninja.
  libgtest-dev libbenchmark-dev nlohmann-json3-dev dpkg-dev file ninja-build
  libx11-dev openbox
  # The program without a GPU or a display: Mesa's software OpenGL for the
  # offscreen renderer, Xvfb (xvfb-run needs xauth) for runs in a window.
  libgl1-mesa-dri libegl1 xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: run this as root, then try again:"
  echo "  apt-get update && apt-get install -y ${missing[*]}"
  exit 1
fi
