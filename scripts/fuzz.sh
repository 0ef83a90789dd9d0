#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer and AddressSanitizer) against the real (mono) plug-in library and runs
# one: "chunk" (the default) feeds host chunks, "preset" the factory "Default.preset", "model" the instance model
# file, "jit" random arithmetic scripts to the script JIT compiler and to the interpreter, comparing what they
# give (it needs no plug-in build); libFuzzer options pass through, e.g. scripts/fuzz.sh preset -runs=1000. The
# plug-in is built with clang in build/fuzz, apart from the g++ dev build.
# scripts/fuzz.sh --build builds the plug-in and runs nothing (scripts/test.sh builds it beside its tests).
# scripts/fuzz.sh --long is the nightly run: 10^6 chunk runs, then the preset, the model and the jit fuzzers for
# an hour each (FUZZ_LONG_RUNS and FUZZ_LONG_SECONDS change those), failing if any of them finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --long ]; then
  shift
  status=0
  for run in "chunk -runs=${FUZZ_LONG_RUNS:-1000000}" "preset -max_total_time=${FUZZ_LONG_SECONDS:-3600}" \
    "model -max_total_time=${FUZZ_LONG_SECONDS:-3600}" "jit -max_total_time=${FUZZ_LONG_SECONDS:-3600}"; do
    set -- $run
    log=build/fuzz-long-$1.log
    mkdir -p build
    start=$SECONDS
    if bash "$0" "$1" "$2" -seed=1 >"$log" 2>&1; then
      result=passed
    else
      result=FAILED
      status=1
      tail -60 "$log"
    fi
    printf '== fuzz %-7s %-26s %s in %ds (%s)\n' "$1" "$2" "$result" $((SECONDS - start)) \
      "$(grep -Eo 'Done [0-9]+ runs' "$log" | tail -1)"
  done
  exit $status
fi

target=chunk
build_only=false
case "${1:-}" in
chunk | preset | model | jit) target=$1 && shift ;;
--build) build_only=true && shift ;;
esac

jobs=${FUZZ_JOBS:-$(nproc)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
build=build/fuzz
flags="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer"
# FUZZ_UNOPTIMISED=1 builds the plug-in at -O0, in build/fuzz-O0: for a bounded run, such as scripts/test.sh's, it
# compiles in half the CPU time, while its few thousand runs take seconds either way. The same checks, slower runs.
optimise=-O2
if [ "${FUZZ_UNOPTIMISED:-0}" = 1 ]; then
  build=build/fuzz-O0
  optimise=-O0
fi

# FUZZ_NO_BUILD=1 runs the plug-in built last (scripts/test.sh: its runs after a --build).
if [ "$target" != jit ] && [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOLUX_DEBUG_INFO=lines -DVARNOLUX_TESTS=OFF -DVARNOLUX_SANITIZE= \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$optimise -g -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimise -g -DNDEBUG" >/dev/null
  if ! cmake --build "$build" -j "$jobs" --target VarnoluxMono >"$build/plugin-build.log" 2>&1; then
    grep -E 'error|FAILED' "$build/plugin-build.log" | head -40
    exit 1
  fi
fi
if $build_only; then
  exit 0
fi
# Only the fuzzer that runs is compiled.
fuzzer() { clang++ -std=c++20 -gline-tables-only -O1 -fsanitize=fuzzer,address -fno-omit-frame-pointer -I. "$@" -ldl; }
case $target in
chunk) fuzzer tests/fuzz/ChunkFuzzer.cpp -o "$build/ChunkFuzzer" ;;
preset) fuzzer '-DVARNOLUX_FUZZ_DATA_FILE="Presets/Default.preset"' tests/fuzz/DataFileFuzzer.cpp -o "$build/PresetFuzzer" ;;
model) fuzzer '-DVARNOLUX_FUZZ_DATA_FILE="Model/model.model"' tests/fuzz/DataFileFuzzer.cpp -o "$build/ModelFuzzer" ;;
jit)
  mkdir -p "$build"
  fuzzer -DAS_USE_NAMESPACE tests/fuzz/JITFuzzer.cpp scripting/ASJITCompiler.cpp scripting/X64Emitter.cpp \
    -o "$build/JITFuzzer" -langelscript
  ;;
esac

# A home of its own: the plug-in creates its user folders below it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/config"
plugin=$PWD/$build/deliverables/VarnoluxMono/VarnoluxMono.so
case $target in
chunk) cp tests/fuzz/seeds/* "$work/corpus/" && run=(ChunkFuzzer -dict=tests/fuzz/chunk.dict -max_len=4096) ;;
preset) cp tests/fuzz/seeds/* "$work/corpus/" && run=(PresetFuzzer -dict=tests/fuzz/chunk.dict -max_len=4096) ;;
model) cp tests/fuzz/model-seeds/* "$work/corpus/" && run=(ModelFuzzer -dict=tests/fuzz/model.dict -max_len=4096) ;;
jit) run=(JITFuzzer -max_len=512 -timeout=30) ;;
esac
# The file fuzzers write into the data folder of a copy of the plug-in's folder, as installed.
if [ "$target" = preset ] || [ "$target" = model ]; then
  cp -r "$(dirname "$plugin")" "$work/vst"
  plugin=$work/vst/VarnoluxMono.so
  run+=(-timeout=30)
fi

HOME=$work XDG_CONFIG_HOME=$work/config \
VARNOLUX_FUZZ_PLUGIN=$plugin \
VARNOLUX_FUZZ_SEED_DIR=$work/corpus \
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
  "$build/${run[0]}" "${run[@]:1}" -artifact_prefix="$build/$target-" "$@" "$work/corpus"
