#!/usr/bin/env bash
# The one list of Debian packages this project needs, to build, run and test.
# Idempotent: installs only what is missing, and does nothing when all is there.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git lld
  # the fuzz targets: clang with libFuzzer and the sanitizer runtimes
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  # test and bench frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # engine libraries
  zlib1g-dev libzstd-dev liblz4-dev libssl-dev libluajit-5.1-dev luajit
  libjansson-dev libsdl2-dev libpolyclipping-dev
  # image codecs
  libpng-dev libjpeg62-turbo-dev libwebp-dev
  # graphics: OpenGL through GLEW, Mesa's software rasteriser for headless runs
  libglew-dev libgl-dev libgl1-mesa-dri
  lua-filesystem-dev lua-socket-dev lua-lpeg-dev liblmdb-dev
  # bench references: transform math; digests, CRC-32 and Whirlpool
  libglm-dev libeigen3-dev libgcrypt20-dev
  # test oracles and tools
  python3 python3-lz4 python3-zstandard python3-numpy python3-shapely python3-scipy python3-msgpack
  python3-networkx
  lua-cjson lua-messagepack python3-lmdb
  rhash zip unzip zstd lz4 xvfb xauth
  # image oracles: Pillow, the codecs' own tools, a PNG checker
  python3-pil libjpeg-turbo-progs webp pngcheck
  # reference GLSL compiler, screenshots of the window
  glslang-tools imagemagick x11-utils xdotool
  # HLSL compiler of the Direct3D 10 layer: HLSL to SPIR-V, SPIR-V to GLSL
  glslang-dev libspirv-cross-c-shared-dev
  # data utilities: XML, JSON, Fourier transforms; the grammar-table oracle
  libtinyxml-dev libexpat1-dev libkissfft-dev python3-lark
  # XML fixtures checked by the reference parser; message catalogues made by msgfmt
  libxml2-utils gettext
  # networking over UDP, and an independent peer for its tests
  libenet-dev python3-enet
  # HTTP client and the embedded endpoint; TLS fixtures and the test client
  libcurl4-openssl-dev libcivetweb-dev curl openssl
  # sound data
  libvorbis-dev
  # physics
  libbox2d-dev
  # text: font faces and glyph rendering; fixture fonts; kerning and glyph oracles
  libfreetype-dev fonts-dejavu-core fonts-dejavu-extra python3-fonttools python3-freetype
  # vector shapes: the polygon tesselator (the library ships without a header)
  libtess2-tulip-5.4
  # the Ogg Vorbis encoder that makes the sound tests' fixtures
  vorbis-tools
  # movies: Ogg Theora video decoding (and the encoder that makes test clips), YUV to RGB
  libogg-dev libtheora-dev libyuv-dev
  # the debug UI's widget library
  libimgui-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
