#!/usr/bin/env bash
# Times the installed program as a user feels it (start, login, connect and
# list with 1,000, 10,000 and 100,000 records, peak memory, the libraries
# mapped at the login), beside a bare Qt window with one Chinese label in the
# program's font, started before each run of the program under the same
# Xvfb. Prints a Markdown table; see e2e/perf.py for what each figure covers.
#
#   tools/perf.sh [build folder (default build)] [runs per figure (default 3)] [start] [polling]
#
# With `start`, only the start, in as many rounds, each beside a bare window,
# with the processor time to the splash and the login windows. The windows
# are timed by the X server's own reports (e2e_window_watcher); with
# `polling`, by asking the server with xdotool every 2 ms instead, the
# earlier way, to compare the two.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-3}"
cmake -S . -B "$build" > /dev/null
cmake --build "$build" --target e2e_records -j2 > /dev/null
options=()
for word in "${@:3}"; do
  case "$word" in
    start) options+=(--start-only) ;;
    polling) options+=(--polling) ;;
    *) echo "perf.sh: unknown word $word (start, polling)" >&2; exit 2 ;;
  esac
done
python3 e2e/perf.py --build-dir "$build" --tools-dir "$build/e2e" --runs "$runs" "${options[@]}"
