#!/usr/bin/env bash
# Installs the dependencies, builds the dev (ASan + UBSan) and tsan configurations, and runs every test:
# the x11-labelled ones under Xvfb, the threads-labelled ones in the tsan build as well.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
# Cache hits across clones in other folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
start=$SECONDS
stage_start=$SECONDS
stage() {
  local now=$SECONDS
  printf '== %-28s %4ds (total %4ds)\n' "$1" $((now - stage_start)) $((now - start))
  stage_start=$now
}

bash scripts/install-deps.sh
stage "install dependencies"

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
stage "build dev"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
ctest --test-dir build/dev -LE x11 -j "$jobs" --output-on-failure --no-tests=ignore || status=1
stage "tests dev"

if ctest --test-dir build/dev -L x11 -N | grep -q 'Total Tests: [1-9]'; then
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build/dev -L x11 -j 1 --output-on-failure || status=1
  stage "tests x11 (Xvfb)"
fi

if ctest --test-dir build/dev -L threads -N | grep -q 'Total Tests: [1-9]'; then
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$jobs"
  stage "build tsan"
  TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
    ctest --test-dir build/tsan -L threads -j "$jobs" --output-on-failure || status=1
  stage "tests tsan"
fi

# Untrusted host chunks, preset files and model files against the real plug-in, built with clang for libFuzzer.
# Each file input creates an instance, so their runs are shorter.
mkdir -p build
for run in "chunk 20000" "preset 1000" "model 1000"; do
  set -- $run
  if ! bash scripts/fuzz.sh "$1" -runs="$2" -seed=1 >"build/fuzz-$1.log" 2>&1; then
    tail -60 "build/fuzz-$1.log"
    status=1
  fi
  stage "fuzz $1 (clang build, $2)"
done

if ((status)); then
  echo "test.sh: FAILED"
else
  echo "test.sh: all tests passed"
fi
exit $status
