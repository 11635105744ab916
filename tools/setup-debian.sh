#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools libxcb1-dev
  libsqlite3-dev nettle-dev libgmp-dev
  qt6-charts-dev libqt6opengl6-dev libxlsxwriter-dev libical-dev libcsv-dev
  libicu-dev nlohmann-json3-dev
  # run
  qt6-qpa-plugins qt6-translations-l10n fonts-wqy-microhei fonts-wqy-zenhei fonts-arphic-ukai
  # test and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev clang-format
  xvfb xauth xdotool x11-utils openbox imagemagick dbus-daemon libglib2.0-bin
  weston mutter qt6-wayland at-spi2-core
  python3 python3-pil python3-gi
  python3-openpyxl python3-icalendar poppler-utils strace
  # the Debian package and the desktop files
  scdoc dpkg-dev fakeroot file lintian desktop-file-utils appstream librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "setup: all packages present"; exit 0; }

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
