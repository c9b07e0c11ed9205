#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test:
#   1. the full build (warnings are errors) with all tests, the fault-injection proofs and the
#      reduced crash suite (3 kills per action family) among them; BRENVIK_SLOW=1 adds the full
#      crash suite (20 kills per family, label "slow");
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
# The full crash suite (label "slow") only when asked for; the reduced one always runs.
slow=(-LE slow)
[ "${BRENVIK_SLOW:-0}" = 1 ] && slow=()
if ! (cd build && ctest -j "$jobs" "${slow[@]}" --output-on-failure); then
  # One offscreen GUI test was once seen to crash while painting and then passed in every one of
  # dozens of runs after; until that is found, a failed test is run once more (named above, so
  # it is never hidden) and still fails the run when it fails again.
  echo "== WARNING: tests failed in the first run (listed above); running them once more"
  (cd build && ctest --rerun-failed --output-on-failure) || status=1
fi
exit $status
