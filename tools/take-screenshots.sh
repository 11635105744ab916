#!/usr/bin/env bash
# Takes the screenshots the AppStream metainfo shows (the main window, 工时统计
# and its 月历) with the render programs of the windows' tests, on the
# offscreen platform, into packaging/screenshots/.
#
#   bash tools/take-screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target editor_render reports_render
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
QT_QPA_PLATFORM=offscreen "$build/editor/tests/editor_render" "$shots" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/reports/tests/reports_render" "$shots" >/dev/null
mkdir -p packaging/screenshots
# Without the time of the shot inside, the same windows give the same files.
for pair in main-browsing:main-window hours-days:hours month-october:month-calendar; do
  from=${pair%%:*} to=${pair##*:}
  [ -f "$shots/$from.png" ] || from=hours-$from
  convert "$shots/$from.png" -strip "packaging/screenshots/$to.png"
done
