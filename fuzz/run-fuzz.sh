#!/usr/bin/env bash
# Builds the record-file fuzzer with clang and runs it for a bounded time over
# the seeds in fuzz/seeds. Fails when the fuzzer finds a crash, hang or leak;
# the input that caused it is left in <build>/artifacts. Exits 77 (skipped)
# when no clang is installed.
#
#   fuzz/run-fuzz.sh <build folder> [seconds=60] [more libFuzzer options...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: run-fuzz.sh <build folder> [seconds] [libFuzzer options...]}"
seconds="${2:-60}"
shift $(( $# >= 2 ? 2 : 1 ))

cc="$(command -v clang-14 || command -v clang || true)"
cxx="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$cc" ] || [ -z "$cxx" ]; then
  echo "run-fuzz: no clang on this machine; skipped"
  exit 77
fi

cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" --target record_file_fuzzer -j"${QS_JOBS:-2}"

# 77 is the skip code of the CTest test, so a finding exits with 1.
# New inputs go to the build's corpus; the seeds in the tree stay as they are.
mkdir -p "$build/corpus" "$build/artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
exec "$build/record_file_fuzzer" \
  -max_total_time="$seconds" -max_len=262144 -timeout=20 -error_exitcode=1 -timeout_exitcode=1 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/" "$@" \
  "$build/corpus" "$here/seeds"
