#!/usr/bin/env bash
# Applies the house style (.clang-format) to every C++ file of the tree, or
# with --check only lists the files that differ from it and fails if any do.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
