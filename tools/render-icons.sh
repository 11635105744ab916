#!/usr/bin/env bash
# Renders the program's icon, packaging/icons/scalable/<app id>.svg, at each
# size of the hicolor theme into packaging/icons/<size>x<size>/ (kept in the
# repository, so that building needs no renderer). Needs rsvg-convert
# (librsvg2-bin). Run it again after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
app_id=$(sed -n 's/.*kDesktopAppId\[\] = "\(.*\)";/\1/p' store/ProgramConstants.h)
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "packaging/icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "packaging/icons/scalable/$app_id.svg" \
    -o "packaging/icons/${size}x${size}/$app_id.png"
done
