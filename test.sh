#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test:
#   1. the full build (warnings are errors) with all tests, the fault-injection proofs and the
#      reduced crash suite (3 kills per action family) among them; BRENVIK_SLOW=1 adds the full
#      crash suite (20 kills per family, label "slow");
#   2. an AddressSanitizer/UBSan build (build-asan, no Qt) with the unit and integration tests;
#   3. a ThreadSanitizer build (build-tsan) of the tests of the threaded parts only: the sorter's
#      two threads, the filter's matching threads and the domain threads of Verify Domains.
# Each stage's time is printed at its end.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-deps.sh

# Cheap checks first: a source that differs from .clang-format, or an include that breaks the
# layer rule (docs/architecture.md), fails the run before anything builds.
tools/check-format.sh
tools/check-includes.py

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

stage_start=$SECONDS
stage_done() { echo "== $1: $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVIK_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
stage_done "full build"

status=0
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
stage_done "full build: tests"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRENVIK_WERROR=ON \
  -DBRENVIK_SANITIZE=ON -DBRENVIK_CORE_ONLY=ON >/dev/null
cmake --build build-asan -j "$jobs"
stage_done "sanitizer build (ASan/UBSan)"
echo "== sanitizer build (ASan/UBSan): unit and integration tests"
(cd build-asan && ctest -j "$jobs" -L 'unit|integration' --output-on-failure) || status=1
stage_done "sanitizer build (ASan/UBSan): tests"

# ThreadSanitizer: only the executables holding the threaded tests, and only those tests.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVIK_WERROR=ON \
  -DBRENVIK_TSAN=ON -DBRENVIK_CORE_ONLY=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target brenvik_engine_tests brenvik_listops_tests brenvik_integration_tests \
  brenvik_netverify_net_tests
stage_done "thread sanitizer build"
echo "== thread sanitizer build: threaded tests"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
(cd build-tsan && ctest -j "$jobs" --output-on-failure \
  -R '^(SortRunTest|SortTest|BlockFilterThreadsTest|FilterAddressesTest|VerifyDomainsNetTest)\.') || status=1
stage_done "thread sanitizer build: tests"
exit $status
