#!/usr/bin/env bash
# Builds the libraries of the web build (SDL2, SDL2_image, SDL2_ttf,
# SDL2_mixer, freetype, pugixml) for WebAssembly from Debian's source
# packages, into a prefix inside the build tree. The versions are those of
# the installed -dev packages, so the web and desktop builds use the same
# code. A stamp keeps the prefix while the versions and this script stay.
#
#   web/deps.sh BUILD_DIR        (the prefix goes to BUILD_DIR/deps/prefix)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
deps=$build/deps
prefix=$deps/prefix
jobs=${GLOAM_JOBS:-$(nproc)}
. "$here/emenv.sh"

# Source package and version of each library, from its installed -dev package.
libs=(libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfreetype-dev libpugixml-dev)
declare -A src ver
# sed, not head: head leaves while emcc still writes, and its broken pipe
# fails the whole line under pipefail.
stamp_text="script $(sha256sum "$0" "$here/emenv.sh" | sha256sum | cut -c1-16)
emcc $(emcc --version | sed -n 1p)"
for p in "${libs[@]}"; do
  line=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$p")
  src[$p]=${line% *}
  ver[$p]=${line#* }
  stamp_text+=$'\n'"${src[$p]} ${ver[$p]}"
done
# One build at a time (scripts/test starts one early, web/build.sh another).
mkdir -p "$deps"
exec 9>"$deps/.lock"
flock 9
if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp_text" ]; then
  exit 0
fi
echo "web deps: building SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, freetype and pugixml for WebAssembly (logs in $deps/obj)"

rm -rf "$prefix" "$deps/obj"
mkdir -p "$deps/src" "$deps/obj" "$prefix"
cd "$deps/src"
for p in "${libs[@]}"; do
  dir=$(ls -d "${src[$p]}"-*/ 2>/dev/null | head -1 || true)
  want="${src[$p]}-$(echo "${ver[$p]}" | sed -E 's/^[0-9]+://; s/-[^-]*$//')"
  if [ ! -d "$want" ]; then
    rm -rf "${src[$p]}"-* "${src[$p]}"_*
    apt-get source -qq "${src[$p]}=${ver[$p]}" >/dev/null 2>"$deps/src/${src[$p]}.log" ||
      { cat "$deps/src/${src[$p]}.log" >&2; exit 1; }
  fi
  src[$p]=$deps/src/$want
done

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
  -DCMAKE_C_FLAGS=-O2 -DCMAKE_CXX_FLAGS=-O2)
build_one() {  # name source-dir cmake-args...
  local name=$1 dir=$2; shift 2
  local log=$deps/obj/$name.log
  { emcmake cmake -S "$dir" -B "$deps/obj/$name" "${common[@]}" "$@" &&
    cmake --build "$deps/obj/$name" -j"$jobs" &&
    cmake --install "$deps/obj/$name"; } >"$log" 2>&1 ||
    { tail -40 "$log" >&2; echo "web deps: $name failed (log: $log)" >&2; return 1; }
}

# SDL's configure is slow and serial; freetype and pugixml build beside it.
build_one sdl2 "${src[libsdl2-dev]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF &
sdl=$!
build_one freetype "${src[libfreetype-dev]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_one pugixml "${src[libpugixml-dev]}" -DPUGIXML_BUILD_TESTS=OFF
wait $sdl

sdl_cfg=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
build_one sdl2_image "${src[libsdl2-image-dev]}" "${sdl_cfg[@]}" -DSDL2IMAGE_VENDORED=ON \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_PNG_SAVE=OFF &
img=$!
build_one sdl2_ttf "${src[libsdl2-ttf-dev]}" "${sdl_cfg[@]}" -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF &
ttf=$!
build_one sdl2_mixer "${src[libsdl2-mixer-dev]}" "${sdl_cfg[@]}" -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=ON -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_FLAC_DRFLAC=ON \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB \
  -DSDL2MIXER_WAVE=ON
mix=$?
wait $img && wait $ttf && [ $mix = 0 ]

printf '%s' "$stamp_text" >"$prefix/.stamp"
