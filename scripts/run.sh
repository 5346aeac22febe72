#!/usr/bin/env bash
# Builds the editor optimised and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQBE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target qbedit qbtool
exec build/release/app/qbedit "$@"
