#!/usr/bin/env bash
# Installs the dependencies, builds the dev (ASan + UBSan) and tsan configurations, and runs every test:
# the x11-labelled ones under Xvfb, the threads-labelled ones in the tsan build as well.
set -euo pipefail
cd "$(dirname "$0")/.."

# TEST_JOBS: how many compilers and tests run side by side (default: every core).
jobs=${TEST_JOBS:-$(nproc)}
# Cache hits across clones in other folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
# CPU seconds (user + sys) of every finished child so far: the figure that does not depend on how busy the
# machine is.
# `times` must run in this shell: in a command substitution it would report its own, empty, subshell.
cpu_file=$(mktemp)
# The tests run with this empty home in place of the user's (see "tests" below).
user_home=$(mktemp -d)
trap 'rm -f "$cpu_file"; rm -rf "$user_home"' EXIT
cpu_seconds() {
  awk 'NR == 2 {
    n = split($0, t, " "); s = 0
    for (i = 1; i <= n; i++) { split(t[i], p, "m"); s += p[1] * 60 + p[2] }
    printf "%d", s }' "$cpu_file"
}
start=$SECONDS
stage_start=$SECONDS
stage_cpu=0
stage() {
  local now=$SECONDS cpu
  times >"$cpu_file"
  cpu=$(cpu_seconds)
  printf '== %-28s %4ds wall %5ds cpu (total %4ds wall %5ds cpu)\n' "$1" $((now - stage_start)) \
    $((cpu - stage_cpu)) $((now - start)) "$cpu"
  stage_start=$now
  stage_cpu=$cpu
}

bash scripts/install-deps.sh
stage "install dependencies"

status=0
# Includes only run downward (scripts/layers.txt).
python3 scripts/check-layers.py || status=1
stage "layer check"

# Every source file follows .clang-format.
bash scripts/check-format.sh || status=1
stage "format check"

# A clean CI build compiles each test folder as one translation unit: its files then generate the inline code
# they share (GoogleTest's, the layers' headers) once, a quarter less CPU than batches of 16. An engineer's tree
# keeps the small batches that a change to one test file recompiles quickly.
dev_options=()
tsan_options=()
# Its tests' own sources trap on a failed UBSan check (cmake/Tessik.cmake says why), reported with the stack.
if [ "${CI:-}" = true ]; then
  dev_options+=(-DTESSIK_TEST_UNITY_BATCH=0 -DTESSIK_TEST_UBSAN_TRAP=ON)
  # The tsan build's test folders too.
  tsan_options+=(-DTESSIK_TEST_UNITY_BATCH=0)
fi
# The benchmarks too: the release configuration is the only other one that compiles them.
cmake --preset dev -DVARNOLUX_BENCH=ON "${dev_options[@]}" >/dev/null
cmake --build --preset dev -j "$jobs"
# Every test, tool and benchmark executable linked again with the layers' static libraries whole, as the release
# configuration links it: a symbol defined twice fails there, where the shared layers let one definition win.
# The plug-ins link that way in every configuration. So the release configuration compiles nothing that dev has
# not compiled (the tree has no code for NDEBUG only, and warnings fail dev alone) and links nothing dev has not
# linked: it is configured here, and built by scripts/run.sh and scripts/bench.sh.
cmake --build --preset dev -j "$jobs" --target whole_links
stage "build dev"

cmake --preset release >/dev/null
stage "configure release"

# The sanitizers' options, which scripts/ctest.sh gives the tests too, also reach the fuzzers below.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:handle_sigill=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Each test executable runs with a home of its own (cmake/run-test.sh): ctest runs with an empty home in place of
# the user's, which must still be empty after the last test. scripts/ctest.sh runs ctest as a user runs it by hand.
tests() { HOME=$user_home XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= XDG_STATE_HOME= bash scripts/ctest.sh "$@"; }
tests -LE x11 -j "$jobs" --no-tests=ignore || status=1
stage "tests dev"

if ctest --test-dir build/dev -L x11 -N | grep -q 'Total Tests: [1-9]'; then
  # Each x11 test executable on an X server of its own (cmake/run-test.sh), so that they run side by side: they
  # spend most of their time waiting for the server. LeakSanitizer's tracer now and then crashed at the exit of an
  # X client that passed (a fault of the runtime, not a leak report; cmake/run-test.sh turns off the one such fault
  # found since, which other executables met too): an executable that fails runs once more, so a failure that
  # repeats still fails.
  TESSIK_TEST_DISPLAY=own tests -L x11 -j "$jobs" --repeat until-pass:2 || status=1
  stage "tests x11 (Xvfb each)"
fi

if ctest --test-dir build/dev -L threads -N | grep -q 'Total Tests: [1-9]'; then
  cmake --preset tsan "${tsan_options[@]}" >/dev/null
  cmake --build --preset tsan -j "$jobs"
  stage "build tsan"
  TEST_TREE=build/tsan tests -L threads -j "$jobs" || status=1
  stage "tests tsan"
fi
if [ -n "$(ls -A "$user_home")" ]; then
  echo "test.sh: the tests wrote into the user's home:"
  (cd "$user_home" && find . -mindepth 1 | head -20)
  status=1
fi

# Untrusted host chunks, preset files and model files against the real plug-in, built with clang for libFuzzer;
# each file input creates an instance, so their runs are shorter. Then random arithmetic scripts, compiled by the
# script JIT and interpreted, which must agree. Each run uses one core: the four run side by side on the plug-in
# built first (each log in build/fuzz-<name>.log, printed if it fails), at most TEST_JOBS of them at a time.
mkdir -p build
fuzz() { FUZZ_JOBS=$jobs FUZZ_UNOPTIMISED=1 bash scripts/fuzz.sh "$@"; }
fuzz --build || status=1
stage "build fuzz plug-in (clang)"
# The running ones, by process id.
declare -A runs=()
# Waits for one run to end; a failed one prints its log.
fuzz_wait() {
  local ended=
  if ! wait -n -p ended "${!runs[@]}"; then
    tail -60 "build/fuzz-${runs[$ended]}.log"
    status=1
  fi
  unset "runs[$ended]"
}
for run in "chunk 20000" "preset 1000" "model 1000" "jit 5000"; do
  set -- $run
  while ((${#runs[@]} >= jobs)); do fuzz_wait; done
  FUZZ_NO_BUILD=1 fuzz "$1" -runs="$2" -seed=1 >"build/fuzz-$1.log" 2>&1 &
  runs[$!]=$1
done
while ((${#runs[@]} > 0)); do fuzz_wait; done
stage "fuzz chunk, preset, model, jit"

# The figure that later changes compare: CPU of every stage together, independent of how busy the machine is.
times >"$cpu_file"
printf '== %-28s %4ds wall %5ds cpu\n' "total" $((SECONDS - start)) "$(cpu_seconds)"
if ((status)); then
  echo "test.sh: FAILED"
else
  echo "test.sh: all tests passed"
fi
exit $status
