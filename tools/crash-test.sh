#!/usr/bin/env bash
# The crash tests of the record store, longer than their bounded run in
# CTest: the work-log file starts with more records, so every write touches
# more pages and makes more file calls to crash at. Then the crash tests of
# the writers of whole files (exports, settings, restore).
#
#   tools/crash-test.sh [build folder=build] [records=400]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
records="${2:-400}"
cmake --build "$build" -j"${QS_JOBS:-2}" --target store_crash_tests file_crash_tests
QS_CRASH_RECORDS="$records" "$build/store/tests/store_crash_tests" | grep -E 'records,|FAILED|PASSED'
"$build/tests/file_crash_tests" | grep -E 'runs,|FAILED|PASSED'
