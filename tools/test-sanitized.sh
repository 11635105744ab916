#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test. Any sanitizer report fails the test that caused it.
#
#   tools/test-sanitized.sh [ctest arguments...]
#   QS_ASAN_BUILD   the build folder (default build-asan)
#   QS_JOBS         parallel build and test jobs (default: number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${QS_ASAN_BUILD:-build-asan}"
jobs="${QS_JOBS:-$(nproc)}"

cmake -S . -B "$build" -DQS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" -j"$jobs"

# Leak detection stays on. The offscreen tests report no leaks; under a real X
# server (the end-to-end runs) a few system libraries keep memory to the end,
# which tools/lsan.supp names.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The fuzz run is sanitized on its own.
ctest --test-dir "$build" --output-on-failure -j"$jobs" -LE fuzz "$@"
