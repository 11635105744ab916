#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs. Safe to run again:
# packages already present are left as they are.
#
#   bash tools/setup-debian.sh           building and running (tools/run.sh)
#   bash tools/setup-debian.sh package   ... and making the Debian package (tools/package.sh)
#   bash tools/setup-debian.sh test      ... and every test and benchmark (tools/test.sh)
#   bash tools/setup-debian.sh --list [package|test]   only names the packages (tools/setup-sizes.py)
set -euo pipefail

list=false
[ "${1:-}" != --list ] || { list=true; shift; }

# Building and running the program.
packages=(
  # build
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-l10n-tools libxcb1-dev
  libsqlite3-dev nettle-dev libgmp-dev
  qt6-charts-dev libqt6opengl6-dev libxlsxwriter-dev libical-dev libcsv-dev
  libicu-dev nlohmann-json3-dev libssl-dev libzip-dev libqrencode-dev libargon2-dev
  # CMake asks for these of every build, tests or not
  googletest libgtest-dev libgmock-dev python3
  # run
  qt6-qpa-plugins qt6-translations-l10n fonts-wqy-microhei fonts-wqy-zenhei fonts-arphic-ukai
)
# The Debian package and the desktop files.
package=(
  scdoc dpkg-dev fakeroot file lintian desktop-file-utils appstream librsvg2-bin
)
# Tests and benchmarks, on top.
test=(
  git libbenchmark-dev
  clang-14 libclang-rt-14-dev clang-format
  xvfb xauth xdotool x11-utils openbox imagemagick dbus-daemon libglib2.0-bin
  weston mutter qt6-wayland at-spi2-core
  python3-pil python3-gi
  python3-openpyxl python3-icalendar poppler-utils strace zbar-tools
)
case "${1:-}" in
  "") ;;
  package) packages+=("${package[@]}") ;;
  test) packages+=("${package[@]}" "${test[@]}") ;;
  *) echo "usage: $0 [--list] [package|test]" >&2; exit 2 ;;
esac
if $list; then printf '%s\n' "${packages[@]}"; exit 0; fi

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
