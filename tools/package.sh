#!/usr/bin/env bash
# Builds the Debian package qingsong-worklog_<version>_<arch>.deb (and its
# debugging symbols, qingsong-worklog-dbgsym_<version>_<arch>.ddeb) into
# build/packages/, from the same build the tests use, and checks it with
# lintian. Install it with: sudo apt-get install ./build/packages/qingsong-worklog_*.deb
#
#   bash tools/package.sh [build folder]
#   QS_PACKAGE_VERSION=1.1.1 bash tools/package.sh    (another version, same build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash tools/setup-debian.sh package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQS_WERROR=ON
# Only what the package holds: the two executables and the manual page.
cmake --build "$build" -j"$(nproc)" --target qingsong qs_manual_page qs_changelog
rm -rf "$build/packages"
version=()
[ -z "${QS_PACKAGE_VERSION:-}" ] || version=(-D "CPACK_PACKAGE_VERSION=$QS_PACKAGE_VERSION")
cpack --config "$build/CPackConfig.cmake" -B "$build/packages" "${version[@]}"
rm -rf "$build/packages/_CPack_Packages"
deb=$(ls "$build"/packages/*.deb)
lintian --fail-on error,warning --display-info "$deb"
echo "package: $deb"
