#!/usr/bin/env bash
# Builds the suites whose code runs on several threads (the loader, CSV, the
# speller, the check window, the checks, background work, recovery copies, the
# folder's bases, replacements prepared by the find window) with ThreadSanitizer
# in build/tsan and runs them. CI runs it after scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
suites=(tst_parallel tst_loader tst_loadshares tst_csv tst_speller tst_checkwindow tst_check tst_basecheck
        tst_recovery tst_collection tst_folderbases tst_replace tst_findwindow)
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQBE_SANITIZE_THREAD=ON \
      -DQBE_BUILD_BENCH=OFF -DQBE_WERROR="${QBE_WERROR:-OFF}" >/dev/null
cmake --build build/tsan --target qbtool "${suites[@]}"
ctest --test-dir build/tsan --output-on-failure -j "$(nproc)" \
      -R "^($(IFS='|'; echo "${suites[*]}"))\$"
