#!/usr/bin/env bash
# Installs the Debian packages Gloamhollow needs to build, play and test, and
# no others; the deb-src entry the web build's library sources come from;
# the node modules of the browser tests. Quick when everything is present; as
# root it runs apt-get, otherwise it prints the command to run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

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
  libx11-dev openbox xdotool
  # The program without a GPU or a display: Mesa's software OpenGL for the
  # offscreen renderer, Xvfb (xvfb-run needs xauth) for runs in a window.
  libgl1-mesa-dri libegl1 xvfb xauth
  # The web build: its compiler, freetype's version for its sources (dpkg-dev
  # above gives `apt-get source`), the browser of its tests.
  emscripten libfreetype-dev chromium
)
# Node.js and npm as the machine has them; Debian's where it has none.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo "$@"
  else
    return 3
  fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: missing packages: ${missing[*]}"
  if ! as_root apt-get update -qq ||
     ! as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "setup: run this as root, then try again:"
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
  fi
fi

# The web build compiles Debian's own library sources: a deb-src entry for
# the apt sources already configured, only their type changed.
if ! "$root/web/deb-src.sh" --check; then
  echo "setup: adding deb-src entries for the configured apt sources"
  if ! as_root "$root/web/deb-src.sh"; then
    echo "setup: run this as root, then try again:"
    echo "  $root/web/deb-src.sh"
    exit 1
  fi
fi

# The browser tests' node modules, exactly as the lock file has them.
lock=$root/web/package-lock.json
if ! cmp -s "$lock" "$root/web/node_modules/.gloam-lock" 2>/dev/null; then
  echo "setup: installing the browser tests' node modules (npm ci)"
  (cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$lock" "$root/web/node_modules/.gloam-lock"
fi
