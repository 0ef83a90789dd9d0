#!/usr/bin/env bash
# Runs tests of a built tree as scripts/test.sh runs them: with the sanitizers' options, the output of every test
# that fails printed, and each test executable with a home of its own that, hung, is reported with its threads'
# stacks and ended after TESSIK_TEST_TIMEOUT seconds (cmake/run-test.sh). The arguments go to ctest:
#   scripts/ctest.sh -R NAME
#   TESSIK_TEST_DISPLAY=own scripts/ctest.sh -L x11 -j 2
#   TEST_TREE=build/tsan scripts/ctest.sh -L threads
# TEST_TREE is the build tree (default build/dev). All that the tests printed is in
# <tree>/Testing/Temporary/LastTest.log, the names of those that failed in LastTestsFailed.log beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:handle_sigill=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
exec ctest --test-dir "${TEST_TREE:-build/dev}" --output-on-failure "$@"
