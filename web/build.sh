#!/usr/bin/env bash
# Builds the web version into build-web/game/site: the native asset pack
# (the cairo generator runs natively), the WebAssembly libraries (once, see
# web/deps.sh), then the game and its page.
#
#   web/build.sh [--no-assets]    (--no-assets: build/assets is already built)
set -euo pipefail
cd "$(dirname "$0")/.."
. web/emenv.sh
jobs=${GLOAM_JOBS:-$(nproc)}

if [ "${1:-}" != --no-assets ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$jobs" --target asset_pack
fi
GLOAM_JOBS=$jobs web/deps.sh build-web
if [ ! -f build-web/game/build.ninja ]; then
  emcmake cmake -S web -B build-web/game -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DGLOAM_DEPS="$PWD/build-web/deps/prefix" -DGLOAM_ASSETS="$PWD/build/assets" >/dev/null
fi
cmake --build build-web/game -j"$jobs"
