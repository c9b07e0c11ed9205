#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) in build-fuzz and runs them,
# at most two at a time, each for SECONDS (default 600):
#   tools/run-fuzzers.sh [SECONDS] [TARGET...]      (targets: block_scanner record_cleaner ...)
# The seeds come from tests/fuzz/corpus/<target>; what a run finds new stays in
# build-fuzz/corpus/<target>, crashes in build-fuzz/crashes/<target>. One summary line per target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(block_scanner record_cleaner settings_decoder word_list dns_message
                                     csv_parser response_extractor smtp_reply ip_country_table)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVIK_FUZZ=ON \
  -DBRENVIK_CORE_ONLY=ON -DBRENVIK_TESTS=OFF -DBRENVIK_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j 2 --target "${targets[@]/#/fuzz_}"

run_one() {
  local target=$1 work=build-fuzz/corpus/$1 crashes=build-fuzz/crashes/$1
  mkdir -p "$work" "$crashes"
  local start=$SECONDS status=0
  build-fuzz/bin/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$work" "tests/fuzz/corpus/$target" >"build-fuzz/$target.log" 2>&1 || status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$target.log" | grep -o '[0-9]*$' || echo '?')
  echo "$target: $((SECONDS - start)) s, $runs runs, exit $status, $(ls "$crashes" | wc -l) crash files"
}

pids=()
for target in "${targets[@]}"; do
  run_one "$target" &
  pids+=($!)
  if [ ${#pids[@]} -ge 2 ]; then
    wait "${pids[0]}" || true
    pids=("${pids[@]:1}")
  fi
done
wait
