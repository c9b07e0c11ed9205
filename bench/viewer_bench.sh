#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The file viewer on a 5 GB list: time to the first page and to the last page (which counts the
# lines first) against `wc -l` on the same file, alternating viewer and wc RUNS times.
#
#   bench/viewer_bench.sh [RUNS] [warm|cold]     (defaults: 5 warm)
#
# warm: the file is read once (untimed) before every timed run, so both sides read from the page
# cache. cold: the file's cached pages are dropped (posix_fadvise DONTNEED through dd) before
# every timed run, so both sides read from the disk.
#
# Data: BENCH_DATA/viewer5g.txt (default bench/data, git-ignored), made once from a generated
# address list of 20 million lines (gen_data.py, about 545 MB) written ten times over. Delete it
# afterwards (rm bench/data/viewer5g.txt); it is not needed by anything else.
# Environment: VIEWER_BENCH (default build/bin/brenvik-viewer-bench).
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO="$(dirname "$HERE")"
DATA="${BENCH_DATA:-$HERE/data}"
DRIVER="${VIEWER_BENCH:-$REPO/build/bin/brenvik-viewer-bench}"
RUNS="${1:-5}"
MODE="${2:-warm}"
FILE="$DATA/viewer5g.txt"
export LC_ALL=C

[ -x "$DRIVER" ] || { echo "viewer_bench.sh: no driver at $DRIVER" >&2; exit 1; }
mkdir -p "$DATA"
if [ ! -s "$FILE" ]; then
  chunk="$DATA/viewer-chunk.txt"
  echo "generating $FILE ..." >&2
  python3 "$HERE/gen_data.py" addresses "$chunk" --lines 20000000 --seed 6
  for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$chunk"; done >"$FILE"
  rm -f "$chunk"
fi

prepare() {
  if [ "$MODE" = cold ]; then
    dd if="$FILE" iflag=nocache count=0 status=none
  else
    cat "$FILE" >/dev/null
  fi
}

now_ms() { date +%s%N | awk '{ printf "%.1f", $1 / 1000000 }'; }

first=() last=() wc_ms=()
for run in $(seq 1 "$RUNS"); do
  prepare
  line="$("$DRIVER" "$FILE" 2>/dev/null)"
  first+=("$(sed -E 's/.*first_page_ms=([0-9.]+).*/\1/' <<<"$line")")
  last+=("$(sed -E 's/.*last_page_ms=([0-9.]+).*/\1/' <<<"$line")")
  prepare
  start="$(now_ms)"
  lines="$(wc -l <"$FILE")"
  end="$(now_ms)"
  wc_ms+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')")
  echo "run $run: viewer ${line}; wc -l ${wc_ms[-1]} ms ($lines lines)" >&2
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratios=()
for i in "${!last[@]}"; do ratios+=("$(awk -v a="${last[$i]}" -v b="${wc_ms[$i]}" 'BEGIN { printf "%.2f", a / b }')"); done
size="$(stat -c %s "$FILE")"
echo "| $MODE | $size | $(median "${first[@]}") | $(median "${last[@]}") | $(median "${wc_ms[@]}") | $(median "${ratios[@]}") | ${ratios[*]} |"
