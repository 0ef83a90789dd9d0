#!/usr/bin/env bash
# Builds the chunk fuzzer (clang, libFuzzer and AddressSanitizer) against the real (mono) plug-in library and
# runs it; libFuzzer options pass through, e.g. scripts/fuzz.sh -runs=100000. The plug-in is built with clang
# in build/fuzz, apart from the g++ dev build.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${FUZZ_JOBS:-$(nproc)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
build=build/fuzz
flags="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer"

cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOLUX_TESTS=OFF -DVARNOLUX_SANITIZE= \
  "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" >/dev/null
if ! cmake --build "$build" -j "$jobs" --target VarnoluxMono >"$build/plugin-build.log" 2>&1; then
  grep -E 'error|FAILED' "$build/plugin-build.log" | head -40
  exit 1
fi
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address -fno-omit-frame-pointer -I. \
  tests/fuzz/ChunkFuzzer.cpp -ldl -o "$build/ChunkFuzzer"

# A home of its own: the plug-in creates its user folders below it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/config"
cp tests/fuzz/seeds/* "$work/corpus/"

HOME=$work XDG_CONFIG_HOME=$work/config \
VARNOLUX_FUZZ_PLUGIN=$PWD/$build/deliverables/VarnoluxMono/VarnoluxMono.so \
VARNOLUX_FUZZ_SEED_DIR=$work/corpus \
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
  "$build/ChunkFuzzer" -dict=tests/fuzz/chunk.dict -max_len=4096 -artifact_prefix="$build/" "$@" "$work/corpus"
