#!/usr/bin/env bash
# Builds the optimised programs and their Debian package; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQBE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release
rm -f build/release/qbedit_*.deb
(cd build/release && cpack -G DEB >/dev/null)
ls "$PWD"/build/release/qbedit_*.deb
