#!/usr/bin/env bash
# Line coverage of fuzz targets' decoders over their corpora (llvm-cov):
#
#   scripts/fuzz-coverage.sh [--unreached] [TARGET...]
#
# Builds the coverage variant of the fuzz build in build/fuzz-cov (the same
# sanitizers, plus clang's source-based coverage; only the targets asked
# for), runs each target once over its corpus (every input once, no
# mutation), and prints, per target, the line coverage of the decoder files
# the target is for. With --unreached it also lists the decoder lines that
# no input reaches. Without targets: every target of the table below.
#
# JB_JOBS sets the build's parallel jobs (default 4).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz-cov"
unreached=0
if [ "${1:-}" = "--unreached" ]; then
  unreached=1
  shift
fi

# target | area folder (the corpus is AREA/fuzz/corpus/NAME) | decoder files
table=$(cat <<'TABLE'
jb-vfs_fuzz_zip|src/jb-vfs|src/jb-vfs/JBVfsZipArchive.cpp src/jb-vfs/JBVfsZipStream.cpp
jb-kov_fuzz_kov|src/jb-kov|src/jb-kov/KOVArchive.cpp src/jb-kov/KOVArchiveStream.cpp src/jb-kov/KOVArchiveStreamFile.cpp src/jb-kov/KOVArchiveStreamZSTD.cpp src/jb-kov/KOVCodec.cpp
jb-kov_fuzz_kov_codec|src/jb-kov|src/jb-kov/KOVCodec.cpp
rudo-data_fuzz_read_format|src/rudo-data|src/rudo-data/RUDOStream.cpp src/rudo-data/RUDOStreamLua.cpp
rudo-data_fuzz_adapters|src/rudo-data|src/rudo-data/RUDOStreamAdapter.cpp src/rudo-data/RUDOStreamAdapterLua.cpp
rudo-datautil_fuzz_xml|src/rudo-datautil|src/rudo-datautil/RUDOXmlParser.cpp src/rudo-datautil/RUDOXmlParserLua.cpp src/rudo-datautil/JBXmlReader.cpp
rudo-datautil_fuzz_json_parser|src/rudo-datautil|src/rudo-datautil/RUDOJsonParser.cpp src/rudo-datautil/RUDOJsonParserLua.cpp
rudo-datautil_fuzz_grammar|src/rudo-datautil|src/rudo-datautil/JBCgtTables.cpp
rudo-datautil_fuzz_grammar_text|src/rudo-datautil|src/rudo-datautil/RUDOParser.cpp src/rudo-datautil/RUDOParserLua.cpp src/rudo-datautil/JBLalrParser.cpp
rudo-image_fuzz_image|src/rudo-image|src/rudo-image/RUDOImageFormat.cpp src/rudo-image/RUDOImageFormatPng.cpp src/rudo-image/RUDOImageFormatJpg.cpp src/rudo-image/RUDOImageFormatWebP.cpp src/rudo-image/RUDOHmg.cpp src/rudo-image/RUDOImage.cpp
rudo-lua_fuzz_save|src/rudo-lua|src/rudo-lua/serial/RUDODeserializer.cpp src/rudo-lua/serial/RUDODeserializerLua.cpp src/rudo-lua/serial/RUDOSaveReader.cpp
rudo-luaext_fuzz_json|src/rudo-luaext|src/rudo-luaext/LuaJsonDecode.cpp src/rudo-luaext/LuaJsonEncode.cpp src/rudo-luaext/LuaJsonBuffer.cpp
rudo-luaext_fuzz_msgpack|src/rudo-luaext|src/rudo-luaext/LuaMsgPack.cpp
rudo-luaext_fuzz_luabins|src/rudo-luaext|src/rudo-luaext/LuaBins.cpp
rudo-luaext_fuzz_immutable|src/rudo-luaext|src/rudo-luaext/LuaImmutable.cpp src/rudo-luaext/LuaBins.cpp
rudo-net_fuzz_packet|src/rudo-net|src/rudo-net/KESPNetworkBitStream.cpp src/rudo-net/KESPNetworkRPC.cpp
rudo-net_fuzz_discovery|src/rudo-net|src/rudo-net/KESPNetworkBroadcast.cpp
rudo-http_fuzz_endpoint|src/rudo-http|src/rudo-http/KESPHttpServer.cpp src/rudo-http/KESPHttpServerRoot.cpp src/rudo-http/KESPHttpServerRefusal.cpp src/rudo-http/KESPHttpServerLua.cpp
rudo-input_fuzz_playback|src/rudo-input|src/rudo-input/RUDOInputMgr.cpp src/rudo-input/RUDOButtonSensor.cpp src/rudo-input/RUDOCompassSensor.cpp src/rudo-input/RUDOJoystickSensor.cpp src/rudo-input/RUDOKeyboardSensor.cpp src/rudo-input/RUDOLocationSensor.cpp src/rudo-input/RUDOMotionSensor.cpp src/rudo-input/RUDOPointerSensor.cpp src/rudo-input/RUDOTouchSensor.cpp src/rudo-input/RUDOWheelSensor.cpp
rudo-movie_fuzz_movie|src/rudo-movie|platform/video-kit/VideoKitTheora.cpp platform/video-kit/VideoKit.cpp
rudo-online_fuzz_save_pack|src/rudo-online|src/rudo-online/RUDOSteamworksSaveBlob.cpp
jb-platform-studio_fuzz_bank|platform/studio|platform/studio/StudioBank.cpp platform/studio/StudioMixer.cpp
jb-geometry_fuzz_polygon|src/jb-geometry|src/jb-geometry/JBPolygon2D.cpp
rudo-vector_fuzz_region_streams|src/rudo-vector|src/rudo-vector/RUDORegion.cpp src/rudo-vector/RUDORegionClip.cpp src/jb-geometry/JBPolygon2D.cpp
rudo-vector_fuzz_geometry_writer|src/rudo-vector|src/rudo-vector/RUDOGeometryWriter.cpp src/rudo-gfx/vertices/RUDOVertexFormat.cpp src/rudo-gfx/vertices/RUDOGfxBuffer.cpp src/rudo-gfx/vertices/RUDOIndexBuffer.cpp
rudo-vector_fuzz_mesh_saved|src/rudo-vector|src/rudo-gfx/vertices/RUDOGfxBuffer.cpp src/rudo-gfx/vertices/RUDOIndexBuffer.cpp src/rudo-gfx/vertices/RUDOVertexArray.cpp src/rudo-gfx/vertices/RUDOVertexFormat.cpp src/rudo-vector/RUDOMesh.cpp src/rudo-vector/RUDORegion.cpp
rudo-vector_fuzz_mesh|src/rudo-vector|src/rudo-vector/RUDOMeshPrim.cpp src/rudo-vector/RUDOMeshSparseQuadTree.cpp src/rudo-vector/RUDOMeshTernaryTree.cpp src/rudo-vector/RUDOMesh.cpp src/rudo-gfx/vertices/RUDOGfxBuffer.cpp src/rudo-gfx/vertices/RUDOIndexBuffer.cpp
rudo-vector_fuzz_shapes|src/rudo-vector|src/rudo-vector/RUDOVectorShapeIO.cpp src/rudo-vector/RUDOVectorTesselatorWriter.cpp
kesp-game_fuzz_mesh_combiner|src/kesp-game|src/kesp-game/KESPMeshCombiner.cpp
rudo-grid_fuzz_grid_saved|src/rudo-grid|src/rudo-grid/RUDOGridLua.cpp src/rudo-grid/RUDOGridSpaceLua.cpp src/rudo-grid/RUDOGrid.cpp src/rudo-grid/RUDOGridSpace.cpp
rudo-grid_fuzz_tiles|src/rudo-grid|src/rudo-grid/RUDOGrid.cpp
jb-platform-skeleton_fuzz_skeleton_json|platform/skeleton-runtime|platform/skeleton-runtime/SkJson.cpp platform/skeleton-runtime/SkAnimation.cpp
jb-platform-skeleton_fuzz_atlas|platform/skeleton-runtime|platform/skeleton-runtime/SkAtlas.cpp
jb-platform-d3d10_fuzz_hlsl|platform/d3d10|platform/d3d10/D3DCompile.cpp platform/d3d10/D3DCompileApart.cpp platform/d3d10/D3D10Reflect.cpp
rudo-text_fuzz_font|src/rudo-text|src/rudo-text/RUDOFreeTypeFontReader.cpp src/rudo-text/RUDODynamicGlyphCache.cpp
rudo-text_fuzz_bmfont|src/rudo-text|src/rudo-text/RUDOFontBMFont.cpp
rudo-text_fuzz_bitmap_page|src/rudo-text|src/rudo-text/RUDOBitmapFontReader.cpp
rudo-text_fuzz_markup|src/rudo-text|src/rudo-text/RUDOTextMarkupParser.cpp
rudo-text_fuzz_mo|src/rudo-text|src/rudo-text/RUDOTextBundle.cpp
rudo-particles_fuzz_pex|src/rudo-particles|src/rudo-particles/RUDOParticlePexPlugin.cpp
TABLE
)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  while IFS='|' read -r t _; do targets+=("$t"); done <<<"$table"
fi
for t in "${targets[@]}"; do
  line=$(grep "^$t|" <<<"$table") || { echo "fuzz-coverage: no decoder files listed for $t" >&2; exit 2; }
  # A file moved or renamed would drop out of the report without a word.
  for f in $(cut -d'|' -f3 <<<"$line"); do
    [ -f "$root/$f" ] || { echo "fuzz-coverage: $t lists $f, which is not in the tree" >&2; exit 2; }
  done
done

# ccache where it is installed (it is not one of the dependencies).
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-/work}"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/build.ninja" ]; then
  flags="-fprofile-instr-generate -fcoverage-mapping"
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Check -DJB_FUZZ=ON \
    -DJB_BUILD_TESTS=OFF -DJB_BUILD_BENCH=OFF -DJB_LINKER=lld -DJB_LIB_COMPILE_OPTIONS=-O0 \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
    "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "${JB_JOBS:-4}" --target "${targets[@]}" >/dev/null

for t in "${targets[@]}"; do
  line=$(grep "^$t|" <<<"$table")
  area=$(cut -d'|' -f2 <<<"$line")
  read -r -a files <<<"$(cut -d'|' -f3 <<<"$line")"
  name=${t#*_fuzz_}
  program=$(find "$build/$area" -maxdepth 1 -type f -name "$t" | head -1)
  work="$build/fuzz-cov-work/$name"
  rm -rf "$work"
  mkdir -p "$work"
  # Every input once, in one process (a profile is written when it ends);
  # the crash and timeout reproducers each in a process of their own, so
  # that one that still fails costs only its own profile.
  corpus="$root/$area/fuzz/corpus/$name"
  echo "== $t ($(find "$corpus" -maxdepth 1 -type f | wc -l) inputs)"
  mkdir -p "$work/inputs"
  find "$corpus" -maxdepth 1 -type f ! -name 'crash-*' ! -name 'timeout-*' -exec cp {} "$work/inputs/" \;
  LLVM_PROFILE_FILE="$work/%p.profraw" ASAN_OPTIONS=detect_leaks=0 \
    "$program" -runs=0 -rss_limit_mb=2048 -timeout=30 "$work/inputs" >"$work/run.log" 2>&1 || true
  for r in "$corpus"/crash-* "$corpus"/timeout-*; do
    [ -e "$r" ] || continue
    LLVM_PROFILE_FILE="$work/%p.profraw" ASAN_OPTIONS=detect_leaks=0 timeout 60 "$program" -timeout=30 "$r" \
      >>"$work/run.log" 2>&1 || echo "  (reproducer $(basename "$r") still fails)"
  done
  llvm-profdata-14 merge -sparse "$work"/*.profraw -o "$work/merged.profdata"
  paths=()
  for f in "${files[@]}"; do paths+=("$root/$f"); done
  llvm-cov-14 report "$program" -instr-profile="$work/merged.profdata" "${paths[@]}" |
    awk 'NR > 2 && !/^-/ { n = split($1, p, "/"); printf "  %-36s lines %6s of %6s  (%s)\n", p[n], $8 - $9, $8, $10 }'
  if [ "$unreached" = 1 ]; then
    # llvm-cov show marks a line no input reached with a count of 0.
    for f in "${paths[@]}"; do
      llvm-cov-14 show "$program" -instr-profile="$work/merged.profdata" "$f" -show-line-counts |
        awk -v file="${f#"$root"/}" -F'|' '$2 ~ /^ *0$/ { gsub(/^ +/, "", $1); print "  unreached " file ":" $1 ":" $3 }'
    done
  fi
done
