#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Verify Emails throughput: addresses over 20 test domains, all answered by Postfix's smtp-sink
# on loopback, which waits DELAY seconds before its reply to RCPT TO; dnsmasq serves the MX
# records. Runs the action with 1, 10 and 50 parallel sessions and prints checks per second.
#
#   bench/verify_emails_bench.sh [RUNS]     (default 3; the median of each is reported)
#
# smtp-sink takes whole seconds only, so the delay is 1 s on RCPT TO (the other replies come at
# once). The single-session run checks SINGLE_COUNT addresses (default 60): at one check a
# second all 500 would take over eight minutes and the rate is the same.
# Environment: VERIFY_BENCH (default build/bin/brenvik-verify-bench), KARUE (default
# build/bin/karue.so). Needs root (port 53 and 25 on 127.0.20.x).
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO="$(dirname "$HERE")"
DRIVER="${VERIFY_BENCH:-$REPO/build/bin/brenvik-verify-bench}"
KARUE="${KARUE:-$REPO/build/bin/karue.so}"
RUNS="${1:-3}"
COUNT="${COUNT:-500}"
SINGLE_COUNT="${SINGLE_COUNT:-60}"
DNS=127.0.20.153
SINK=127.0.20.125
WORK="$(mktemp -d /tmp/brenvik-verify-bench-XXXXXX)"
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$WORK"; }
trap cleanup EXIT

[ -x "$DRIVER" ] || { echo "verify_emails_bench.sh: no driver at $DRIVER" >&2; exit 1; }
[ -f "$KARUE" ] || { echo "verify_emails_bench.sh: no extension at $KARUE" >&2; exit 1; }

mx=()
for d in $(seq 1 20); do mx+=("--mx-host=d$d.test,$SINK,10"); done
dnsmasq --keep-in-foreground --no-resolv --no-hosts --no-poll --conf-file=/dev/null --pid-file= \
  --local=/test/ --bind-interfaces --listen-address=$DNS --port=53 --user=root --group=root \
  --log-facility=/dev/null "${mx[@]}" &
pids+=($!)
smtp-sink -u nobody -W rcpt:1 $SINK:25 512 &
pids+=($!)
sleep 1

for i in $(seq 1 $COUNT); do echo "user$i@d$(( (i - 1) % 20 + 1 )).test"; done > "$WORK/all.txt"
head -n "$SINGLE_COUNT" "$WORK/all.txt" > "$WORK/single.txt"

run_case() {  # $1 sessions, $2 input; prints the median checks per second of RUNS runs
  local rates=()
  for _ in $(seq 1 "$RUNS"); do
    local line
    line=$("$DRIVER" "$KARUE" "$DNS" "$1" "$2" "$WORK/out.txt")
    echo "  $line" >&2
    rates+=("$(sed 's/.*checks_per_second=//' <<< "$line")")
  done
  printf '%s\n' "${rates[@]}" | sort -n | awk '{ r[NR] = $1 } END { print r[int((NR + 1) / 2)] }'
}

echo "Verify Emails throughput, smtp-sink -W rcpt:1, $RUNS runs each (median):" >&2
r1=$(run_case 1 "$WORK/single.txt")
r10=$(run_case 10 "$WORK/all.txt")
r50=$(run_case 50 "$WORK/all.txt")
awk -v r1="$r1" -v r10="$r10" -v r50="$r50" 'BEGIN {
  printf "sessions  1: %7.2f checks/s\n", r1
  printf "sessions 10: %7.2f checks/s  (%.1f x single; goal >= 5 x: %s)\n", r10, r10 / r1, r10 >= 5 * r1 ? "met" : "NOT met"
  printf "sessions 50: %7.2f checks/s  (%.1f x single; goal >= 25 x: %s)\n", r50, r50 / r1, r50 >= 25 * r1 ? "met" : "NOT met"
}'
