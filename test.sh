#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test:
#   1. the full build (warnings are errors) with all tests;
#   2. an AddressSanitizer/UBSan build of brenvik_core and its unit tests.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVIK_WERROR=ON >/dev/null
cmake --build build -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRENVIK_WERROR=ON \
  -DBRENVIK_SANITIZE=ON -DBRENVIK_CORE_ONLY=ON >/dev/null
cmake --build build-asan -j "$jobs"

status=0
echo "== sanitizer build: unit tests"
(cd build-asan && ctest -j "$jobs" -L unit --output-on-failure) || status=1
echo "== full build: all tests"
(cd build && ctest -j "$jobs" --output-on-failure) || status=1
exit $status
