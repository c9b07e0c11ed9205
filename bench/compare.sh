#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Side-by-side timing of one Brenvik action against the command a user would otherwise pick.
#
#   bench/compare.sh CASE [RUNS]        (RUNS defaults to 5)
#   bench/compare.sh list
#
# Each case alternates Brenvik and the peer (A B A B ...) RUNS times in one run, re-reading the
# inputs (untimed) before every timed run, and prints the median wall time, the peak RSS
# (/usr/bin/time -v) and the ratio Brenvik/peer pair by pair as a Markdown table row. Only ratios
# from one interleaved run count: these machines are noisy.
#
# Environment: BRENVIK_BENCH (the driver; default build/bin/brenvik-bench), BENCH_DATA (default
# bench/data, git-ignored). Peers run with LC_ALL=C.
#
# Adding a case: write a function case_<name> that sets INPUTS, BRENVIK (an array: driver
# arguments) and defines peer_command (prints nothing, runs the peer; it may use BRENVIK_RSS_KB,
# the peak RSS of Brenvik's first timed run), then optionally check_outputs.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO="$(dirname "$HERE")"
DATA="${BENCH_DATA:-$HERE/data}"
DRIVER="${BRENVIK_BENCH:-$REPO/build/bin/brenvik-bench}"
TMPDIR_BENCH="$DATA/tmp.$$"  # private to this run: other runs may share bench/data
export LC_ALL=C

die() { echo "compare.sh: $*" >&2; exit 1; }

# ---------------------------------------------------------------------------- data
ensure_addresses() {  # 10 million addresses, about 280 MB, 15 % duplicates, skewed domains
  ADDR="$DATA/addr10m.txt"
  if [ ! -s "$ADDR" ]; then
    echo "generating $ADDR ..." >&2
    python3 "$HERE/gen_data.py" addresses "$ADDR" --lines 10000000 --dup-rate 0.15
  fi
}
ensure_sorted_addresses() {  # the same lines, already in byte order
  ensure_addresses
  ADDR_SORTED="$DATA/addr10m.sorted.txt"
  [ -s "$ADDR_SORTED" ] || sort -S 1G "$ADDR" -o "$ADDR_SORTED"
}

# ---------------------------------------------------------------------------- cases
# "sort -u": Sort Lists with Remove Duplicates and auto-detected limits.
case_sort_u() {
  ensure_addresses
  INPUTS=("$ADDR")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(SortLists DuplicateMode=1 AutoDetectMemory=1 RemoveBackupFiles=1 "TempDir=$TMPDIR_BENCH"
           "OutputFile=$OUT_B" "$ADDR")
  peer_command() { sort -u --parallel=2 -S "${BRENVIK_RSS_KB}K" -T "$TMPDIR_BENCH" "$ADDR" -o "$OUT_P"; }
  PEER_TEXT='sort -u --parallel=2 -S <Brenvik peak RSS>'
  check_outputs() { tr -d '\r' < "$OUT_B" | cmp -s - "$OUT_P"; }
}

# "sort by domain": Sort Lists with Sort By Domain and Remove Duplicates.
case_sort_domain() {
  ensure_addresses
  INPUTS=("$ADDR")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(SortLists DuplicateMode=1 SortByDomain=1 AutoDetectMemory=1 RemoveBackupFiles=1
           "TempDir=$TMPDIR_BENCH" "OutputFile=$OUT_B" "$ADDR")
  peer_command() { sort -t@ -k2,2 -k1,1 -u --parallel=2 -S "${BRENVIK_RSS_KB}K" -T "$TMPDIR_BENCH" "$ADDR" -o "$OUT_P"; }
  PEER_TEXT='sort -t@ -k2,2 -k1,1 -u --parallel=2 -S <Brenvik peak RSS>'
  check_outputs() { tr -d '\r' < "$OUT_B" | cmp -s - "$OUT_P"; }
}

# "sorted input": the input is already in order; Brenvik writes one run file and merges nothing.
case_sorted_input() {
  ensure_sorted_addresses
  INPUTS=("$ADDR_SORTED")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(SortLists DuplicateMode=1 AutoDetectMemory=1 RemoveBackupFiles=1 "TempDir=$TMPDIR_BENCH"
           "OutputFile=$OUT_B" "$ADDR_SORTED")
  peer_command() { sort -u --parallel=2 -S "${BRENVIK_RSS_KB}K" -T "$TMPDIR_BENCH" "$ADDR_SORTED" -o "$OUT_P"; }
  PEER_TEXT='sort -u --parallel=2 -S <Brenvik peak RSS>'
  check_outputs() { tr -d '\r' < "$OUT_B" | cmp -s - "$OUT_P"; }
}

# "extract": Extract And Clean's block scanner (no sort) over 1 GB of raw text, against the
# regular-expression extraction a user would run instead (ripgrep, installed here on first use).
EMAIL_PATTERN='[A-Za-z0-9._-]+@[A-Za-z0-9.-]+\.[A-Za-z]+'
ensure_text() {  # 1 GiB of raw text with addresses in many surroundings
  TEXT="$DATA/text1g.txt"
  if [ ! -s "$TEXT" ]; then
    echo "generating $TEXT ..." >&2
    python3 "$HERE/gen_data.py" text "$TEXT" --bytes $((1 << 30))
  fi
}
extract_brenvik() {
  ensure_text
  INPUTS=("$TEXT")
  OUT_B="$DATA/out.brenvik.txt"; OUT_P="$DATA/out.peer.txt"
  BRENVIK=(ExtractAddresses MaxAddressLength=0 "OutputFile=$OUT_B" "$TEXT")
}
case_extract() {
  extract_brenvik
  command -v rg > /dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q ripgrep > /dev/null
  peer_command() { rg -o -a --no-line-number "$EMAIL_PATTERN" "$TEXT" > "$OUT_P"; }
  PEER_TEXT="rg -o '$EMAIL_PATTERN'"
}
# "extract sort": the whole Extract And Clean action with Sort and Remove Duplicates over the
# same 1 GB, against the pipeline a user would run instead: rg -o | sort -u.
case_extract_sort() {
  ensure_text
  command -v rg > /dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q ripgrep > /dev/null
  INPUTS=("$TEXT")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(CleanMailLists MaxAddressLength=0 Sort=1 DuplicateMode=1 AutoDetectMemory=1 RemoveBackupFiles=1
           "TempDir=$TMPDIR_BENCH" "OutputFile=$OUT_B" "$TEXT")
  peer_command() {
    rg -o -a --no-line-number "$EMAIL_PATTERN" "$TEXT" |
      sort -u --parallel=2 -S "${BRENVIK_RSS_KB}K" -T "$TMPDIR_BENCH" -o "$OUT_P"
  }
  PEER_TEXT="rg -o '$EMAIL_PATTERN' | sort -u --parallel=2 -S <Brenvik peak RSS>"
}
case_extract_grep() {
  extract_brenvik
  peer_command() { grep -oE "$EMAIL_PATTERN" "$TEXT" > "$OUT_P"; }
  PEER_TEXT="grep -oE '$EMAIL_PATTERN'"
}

# "ips": Extract IPs (no sort) over 1 GB of server-log-like text, against ripgrep with the IPv4
# pattern a user would write. "domains": Extract Domains over the same log, for its throughput.
IPV4_OCTET='(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])'
IPV4_PATTERN="\\b(?:$IPV4_OCTET\\.){3}$IPV4_OCTET\\b"
ensure_log() {  # 1 GiB of log lines with IPv4 addresses, host names, versions and decimals
  LOG="$DATA/log1g.txt"
  if [ ! -s "$LOG" ]; then
    echo "generating $LOG ..." >&2
    python3 "$HERE/gen_data.py" log "$LOG" --bytes $((1 << 30))
  fi
}
require_rg() { command -v rg > /dev/null || die "this case compares with ripgrep: install it (apt-get install ripgrep)"; }
case_ips() {
  ensure_log; require_rg
  INPUTS=("$LOG")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(ExtractIPs Sort=0 DuplicateMode=0 RemoveBackupFiles=1 "TempDir=$TMPDIR_BENCH" "OutputFile=$OUT_B" "$LOG")
  peer_command() { rg -o -a --no-line-number "$IPV4_PATTERN" "$LOG" > "$OUT_P"; }
  PEER_TEXT="rg -o '$IPV4_PATTERN'"
  check_outputs() { tr -d '\r' < "$OUT_B" | cmp -s - "$OUT_P"; }
}
# "ips simple": the same against the loosest pattern (any four dotted 1-3 digit numbers; it also
# matches 999.1.2.3, so the outputs differ).
IPV4_SIMPLE='[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}'
case_ips_simple() {
  case_ips
  unset -f check_outputs
  peer_command() { rg -o -a --no-line-number "$IPV4_SIMPLE" "$LOG" > "$OUT_P"; }
  PEER_TEXT="rg -o '$IPV4_SIMPLE'"
}
DOMAIN_PATTERN='[A-Za-z0-9_-]+(?:\.[A-Za-z0-9_-]+)*\.[A-Za-z]{2,}\b'
case_domains() {
  ensure_log; require_rg
  INPUTS=("$LOG")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(ExtractDomains Sort=0 DuplicateMode=0 RemoveBackupFiles=1 "TempDir=$TMPDIR_BENCH" "OutputFile=$OUT_B" "$LOG")
  peer_command() { rg -o -a --no-line-number "$DOMAIN_PATTERN" "$LOG" > "$OUT_P"; }
  PEER_TEXT="rg -o '$DOMAIN_PATTERN' (no list of top-level domains)"
}

# "read": a line-counting handler through the block reader and the shared line assembly, over
# a 1 GB list, against wc -l (cat > /dev/null gives the cost of the read alone).
ensure_read_file() {  # about 1.1 GB: the 10-million-address list four times
  ensure_addresses
  READ_FILE="$DATA/read1g.txt"
  [ -s "$READ_FILE" ] || cat "$ADDR" "$ADDR" "$ADDR" "$ADDR" > "$READ_FILE"
}
case_read() {
  ensure_read_file
  INPUTS=("$READ_FILE")
  BRENVIK=(CountLines "$READ_FILE")
  peer_command() { wc -l "$READ_FILE"; }
  PEER_TEXT='wc -l'
}
case_read_cat() {
  ensure_read_file
  INPUTS=("$READ_FILE")
  BRENVIK=(CountLines "$READ_FILE")
  peer_command() { cat "$READ_FILE"; }
  PEER_TEXT='cat > /dev/null'
}

# "count": Count Addresses (addresses per domain, in memory) over the 10-million-line list,
# against mawk counting in a hash; "count_uniq" against cut | sort | uniq -c. "count_file": Count
# Addresses (Into File) (domain lines sorted on disk and collapsed) against the same pipeline
# writing its file.
case_count() {
  ensure_addresses
  INPUTS=("$ADDR")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(CountAddresses CountMode=2 "OutputFile=$OUT_B" "$ADDR")
  peer_command() { mawk -F@ '{c[tolower($2)]++} END {for (d in c) print d, c[d]}' "$ADDR" > "$OUT_P"; }
  PEER_TEXT="mawk -F@ '{c[tolower(\$2)]++} END {...}'"
  check_outputs() {
    cmp -s <(tr -d '\r' < "$OUT_B" | awk -F'\t' '{gsub(/ /, "", $2); print tolower($1), $2}' | sort) \
      <(sort "$OUT_P")
  }
}
case_count_uniq() {
  ensure_addresses
  INPUTS=("$ADDR")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(CountAddresses CountMode=2 "OutputFile=$OUT_B" "$ADDR")
  peer_command() { cut -d@ -f2 "$ADDR" | sort | uniq -c > "$OUT_P"; }
  PEER_TEXT='cut -d@ -f2 | sort | uniq -c'
}
case_count_file() {
  ensure_addresses
  INPUTS=("$ADDR")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(CountAddressesIntoFile CountMode=2 AutoDetectMemory=1 RemoveBackupFiles=1 "TempDir=$TMPDIR_BENCH"
           "OutputFile=$OUT_B" "$ADDR")
  peer_command() { cut -d@ -f2 "$ADDR" | sort | uniq -c > "$OUT_P"; }
  PEER_TEXT='cut -d@ -f2 | sort | uniq -c > file'
  check_outputs() {
    cmp -s <(tr -d '\r' < "$OUT_B" | grep -v '^Total source lines\|^Number of unique' | awk -F, '{print $2, $1}') \
      <(awk '{print $1, $2}' "$OUT_P")
  }
}

# "randomize": Randomize Lists of the 10-million-line list into one output, against shuf (which
# holds the whole list in memory). randomize_1m runs the same on the first million lines, to show
# that Brenvik's peak RSS stays flat while shuf's grows with the list.
randomize_case() {
  INPUTS=("$1")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(RandomizeFiles RemoveBackupFiles=1 "TempDir=$TMPDIR_BENCH" "OutputFile=$OUT_B" "$1")
  RANDOMIZE_INPUT="$1"
  peer_command() { shuf "$RANDOMIZE_INPUT" -o "$OUT_P"; }
  PEER_TEXT='shuf'
  # Same lines, other order: compare the sorted outputs.
  check_outputs() { cmp -s <(tr -d '\r' < "$OUT_B" | sort -S 1G) <(sort -S 1G "$OUT_P"); }
}
case_randomize() { ensure_addresses; randomize_case "$ADDR"; }
case_randomize_1m() {
  ensure_addresses
  ADDR_1M="$DATA/addr1m.txt"
  [ -s "$ADDR_1M" ] || head -n 1000000 "$ADDR" > "$ADDR_1M"
  randomize_case "$ADDR_1M"
}

# "split": Split File of the 10-million-line list into parts of 100,000 lines, against split -l.
case_split() {
  ensure_addresses
  INPUTS=("$ADDR")
  OUT_B="$TMPDIR_BENCH/part.txt"; OUT_P="$TMPDIR_BENCH/peer/part."
  BRENVIK=(SplitFile SplitMode=0 SplitLines=100000 "SplitOutput=$OUT_B" "$ADDR")
  peer_command() { mkdir -p "$(dirname "$OUT_P")"; split -l 100000 "$ADDR" "$OUT_P"; }
  PEER_TEXT='split -l 100000'
  check_outputs() {
    [ "$(ls "$TMPDIR_BENCH"/part*.txt | wc -l)" -eq "$(ls "$TMPDIR_BENCH/peer" | wc -l)" ] &&
      cat "$TMPDIR_BENCH"/part*.txt | tr -d '\r' | cmp -s - "$ADDR"
  }
}

# "remove": Remove Addresses, a 10-million-line master minus a 1-million-line suppression list
# (every tenth master line), both unsorted and sorted first by the action, against sort -u of both
# and comm -23. The action sorts its inputs in place, so it gets fresh copies before every run.
ensure_suppression() {
  ensure_addresses
  SUPP="$DATA/supp1m.txt"
  [ -s "$SUPP" ] || awk 'NR % 10 == 3' "$ADDR" > "$SUPP"
}
case_remove() {
  ensure_suppression
  INPUTS=("$ADDR" "$SUPP")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(RemoveAddresses DuplicateMode=1 AutoDetectMemory=1 RemoveBackupFiles=1 "TempDir=$TMPDIR_BENCH/work"
           "MasterFile=$TMPDIR_BENCH/master.txt" "OutputFile=$OUT_B" "$TMPDIR_BENCH/supp.txt")
  prepare_brenvik() { cp "$ADDR" "$TMPDIR_BENCH/master.txt"; cp "$SUPP" "$TMPDIR_BENCH/supp.txt"; }
  peer_command() {
    sort -u --parallel=2 -S "${BRENVIK_RSS_KB}K" -T "$TMPDIR_BENCH" "$ADDR" -o "$TMPDIR_BENCH/m.sorted"
    sort -u --parallel=2 -S "${BRENVIK_RSS_KB}K" -T "$TMPDIR_BENCH" "$SUPP" -o "$TMPDIR_BENCH/s.sorted"
    comm -23 "$TMPDIR_BENCH/m.sorted" "$TMPDIR_BENCH/s.sorted" > "$OUT_P"
  }
  PEER_TEXT='sort -u (both, --parallel=2 -S <Brenvik peak RSS>) + comm -23'
  check_outputs() { tr -d '\r' < "$OUT_B" | cmp -s - "$OUT_P"; }
}

# "merge": Merge E-Mail Lists, 1 million new lines (unsorted, sorted first by the action) into a
# sorted, de-duplicated 10-million-line master, writing the merged master and the new lines,
# against sort -u of the new file, sort -m -u for the master and comm -13 for the new lines.
case_merge() {
  ensure_addresses
  MASTER_SORTED="$DATA/addr10m.sorted-unique.txt"
  [ -s "$MASTER_SORTED" ] || sort -u -S 1G "$ADDR" -o "$MASTER_SORTED"
  NEW_1M="$DATA/new1m.txt"
  [ -s "$NEW_1M" ] || python3 "$HERE/gen_data.py" addresses "$NEW_1M" --lines 1000000 --seed 7
  INPUTS=("$MASTER_SORTED" "$NEW_1M")
  OUT_B="$TMPDIR_BENCH/new.brenvik.txt"; OUT_P="$TMPDIR_BENCH/new.peer.txt"
  BRENVIK=(MergeLists DuplicateMode=1 AutoDetectMemory=1 RemoveBackupFiles=1 SortMasterFile=0
           "TempDir=$TMPDIR_BENCH/work" "MasterFile=$TMPDIR_BENCH/master.txt" "OutputFile=$OUT_B"
           "$TMPDIR_BENCH/new.txt")
  prepare_brenvik() { cp "$MASTER_SORTED" "$TMPDIR_BENCH/master.txt"; cp "$NEW_1M" "$TMPDIR_BENCH/new.txt"; }
  peer_command() {
    sort -u --parallel=2 -S "${BRENVIK_RSS_KB}K" -T "$TMPDIR_BENCH" "$NEW_1M" -o "$TMPDIR_BENCH/n.sorted"
    sort -m -u "$MASTER_SORTED" "$TMPDIR_BENCH/n.sorted" -o "$TMPDIR_BENCH/merged.peer.txt"
    comm -13 "$MASTER_SORTED" "$TMPDIR_BENCH/n.sorted" > "$OUT_P"
  }
  PEER_TEXT='sort -u new + sort -m -u + comm -13'
  check_outputs() {
    tr -d '\r' < "$OUT_B" | cmp -s - "$OUT_P" &&
      tr -d '\r' < "$TMPDIR_BENCH/master.txt" | cmp -s - "$TMPDIR_BENCH/merged.peer.txt"
  }
}

# "misc_prefix": Misc. Utilities, Add Prefix (no sort) to every line of the 10-million-line
# list into an output, against mawk. "misc_domains": Extract Domains (no sort), against cut -s.
# "misc_lf": Replace CR and CRLF by LF over the same list (LF already), against tr -d '\r'.
case_misc_prefix() {
  ensure_addresses
  INPUTS=("$ADDR")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(MiscReplace MiscMode=0 MiscSort=0 ReplaceText=mailto: RemoveBackupFiles=1 "OutputFile=$OUT_B" "$ADDR")
  peer_command() { mawk '{print "mailto:" $0}' "$ADDR" > "$OUT_P"; }
  PEER_TEXT="mawk '{print \"mailto:\" \$0}'"
  check_outputs() { tr -d '\r' < "$OUT_B" | cmp -s - "$OUT_P"; }
}
case_misc_domains() {
  ensure_addresses
  INPUTS=("$ADDR")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(MiscExtract MiscMode=1 MiscSort=0 RemoveBackupFiles=1 "OutputFile=$OUT_B" "$ADDR")
  peer_command() { cut -s -d@ -f2- "$ADDR" > "$OUT_P"; }
  PEER_TEXT='cut -s -d@ -f2-'
  check_outputs() { tr -d '\r' < "$OUT_B" | cmp -s - "$OUT_P"; }
}
case_misc_lf() {
  ensure_addresses
  INPUTS=("$ADDR")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(MiscConvertLineBreaks MiscMode=8 RemoveBackupFiles=1 "OutputFile=$OUT_B" "$ADDR")
  peer_command() { tr -d '\r' < "$ADDR" > "$OUT_P"; }
  PEER_TEXT="tr -d '\\r'"
  check_outputs() { cmp -s "$OUT_B" "$OUT_P"; }
}

# "filter": Filter Addresses in keep mode, the lines of the 10-million-line list whose domain is in
# a file of 10 000 domains ('@' boundary), against a mawk hash join on the domain part;
# "filter_grep" against grep -F -f (substring matches, a looser test: reported for scale);
# "filter_strings" the pattern path, 1 000 search strings on 2 matching threads against 1.
ensure_filter_domains() {
  ensure_addresses
  FILTER_DOMAINS="$DATA/filterdoms10k.txt"
  [ -s "$FILTER_DOMAINS" ] || cut -d@ -f2 "$ADDR" | sort -u | awk 'NR % 3 == 1 && n++ < 10000' > "$FILTER_DOMAINS"
}
case_filter() {
  ensure_filter_domains
  INPUTS=("$ADDR" "$FILTER_DOMAINS")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(FilterAddresses "FilterDomainFile=$FILTER_DOMAINS" RemoveBackupFiles=1 "OutputFile=$OUT_B" "$ADDR")
  peer_command() { mawk -F@ 'NR == FNR {d[$1]; next} $2 in d' "$FILTER_DOMAINS" "$ADDR" > "$OUT_P"; }
  PEER_TEXT="mawk -F@ 'NR == FNR {d[\$1]; next} \$2 in d'"
  check_outputs() { tr -d '\r' < "$OUT_B" | cmp -s - "$OUT_P"; }
}
case_filter_grep() {
  ensure_filter_domains
  INPUTS=("$ADDR" "$FILTER_DOMAINS")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(FilterAddresses "FilterDomainFile=$FILTER_DOMAINS" RemoveBackupFiles=1 "OutputFile=$OUT_B" "$ADDR")
  peer_command() { grep -F -f "$FILTER_DOMAINS" "$ADDR" > "$OUT_P"; }
  PEER_TEXT='grep -F -f (substrings)'
}
case_filter_strings() {
  ensure_addresses
  FILTER_STRINGS="$DATA/filterstrings1k.txt"
  [ -s "$FILTER_STRINGS" ] ||
    head -n 300000 "$ADDR" | cut -d@ -f1 | awk 'length($0) >= 8 {print substr($0, 2, 6)}' | sort -u | awk 'n++ < 1000' > "$FILTER_STRINGS"
  INPUTS=("$ADDR" "$FILTER_STRINGS")
  OUT_B="$TMPDIR_BENCH/out.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(FilterAddresses "FilterStringsFile=$FILTER_STRINGS" FilterThreads=2 RemoveBackupFiles=1 "OutputFile=$OUT_B" "$ADDR")
  peer_command() {
    "$DRIVER" FilterAddresses "FilterStringsFile=$FILTER_STRINGS" FilterThreads=1 RemoveBackupFiles=1 "OutputFile=$OUT_P" "$ADDR" 2> /dev/null
  }
  PEER_TEXT='Brenvik with 1 matching thread'
  check_outputs() { cmp -s "$OUT_B" "$OUT_P"; }
}

# "separate": Separate Emails with a file for any domain (mode 0: each group file sorted by
# address) over 2 M addresses at about 100 000 domains, no whole-list output. The plain awk
# script a user would write first, awk -F@ '{print > ($2 ".txt")}', does not finish here: mawk
# keeps every file open and stops at the open-file limit (20 000 on this machine), and gawk, which
# closes and reopens files beyond it, slows to a crawl (see RESULTS.md). The peer is therefore the
# pipeline that works: sort by domain and address, then one awk file at a time, which also gives
# the same files in the same order.
ensure_separate_input() {  # 2 million addresses over about 100 000 domains
  SEP="$DATA/sep2m.txt"
  if [ ! -s "$SEP" ]; then
    echo "generating $SEP ..." >&2
    python3 "$HERE/gen_data.py" addresses "$SEP" --lines 2000000 --domains 130000 --seed 7
  fi
}
case_separate() {
  ensure_separate_input
  INPUTS=("$SEP")
  SEP_B="$TMPDIR_BENCH/groups.brenvik"; SEP_P="$TMPDIR_BENCH/groups.peer"
  BRENVIK=(SeparateAddresses SeparateMode=0 AnyDomain=1 DuplicateMode=0 RemoveBackupFiles=1
           "TempDir=$TMPDIR_BENCH" "OutputDir=$SEP_B" "$SEP")
  peer_command() {
    mkdir -p "$SEP_P" && cd "$SEP_P" &&
      sort -t@ -k2,2 -k1,1 -S "${BRENVIK_RSS_KB}K" -T "$TMPDIR_BENCH" "$SEP" |
      mawk -F@ '$2 != d {close(f); d = $2; f = tolower(d) ".txt"} {print > f}'
  }
  PEER_TEXT="sort -t@ -k2,2 -k1,1 -S <Brenvik peak RSS> | mawk -F@ '\$2 != d {close(f); d = \$2; f = tolower(d) \".txt\"} {print > f}'"
  check_outputs() {
    cmp -s <(ls "$SEP_B") <(ls "$SEP_P") &&
      cmp -s <(cd "$SEP_B" && find . -type f | sort | xargs cat | tr -d '\r') \
        <(cd "$SEP_P" && find . -type f | sort | xargs cat)
  }
}

# ---------------------------------------------------------------------------- harness
# ---------------------------------------------------------------------------- Verify Domains
# A zone of VD_COUNT generated domains served by NSD on 127.0.22.200 (nothing leaves loopback):
# every even-numbered domain has an MX record, the others do not exist.
VERIFY_DNS=127.0.22.200
VD_COUNT="${VD_COUNT:-100000}"
ensure_verify_zone() {
  VD_DIR="$DATA/verify_zone_$VD_COUNT"
  VD_DOMAINS="$VD_DIR/domains.txt"
  [ -s "$VD_DOMAINS" ] && return
  mkdir -p "$VD_DIR"
  python3 - "$VD_DIR" "$VD_COUNT" <<'PY'
import sys
folder, count = sys.argv[1], int(sys.argv[2])
with open(f"{folder}/domains.txt", "w") as domains, open(f"{folder}/bench.test.zone", "w") as zone:
    zone.write("$ORIGIN bench.test.\n$TTL 3600\n@ IN SOA ns.bench.test. admin.bench.test. 1 3600 600 86400 60\n"
               "@ IN NS ns.bench.test.\nns IN A 127.0.22.200\nmx IN A 127.0.22.201\n")
    for i in range(count):
        domains.write(f"d{i:06d}.bench.test\n")
        if i % 2 == 0:
            zone.write(f"d{i:06d} IN MX 10 mx.bench.test.\n")
PY
}
start_nsd() {
  command -v nsd > /dev/null || die "this case needs NSD (apt-get install nsd)"
  cat > "$VD_DIR/nsd.conf" <<CONF
server:
  ip-address: $VERIFY_DNS
  port: 53
  username: ""
  zonesdir: "$VD_DIR"
  pidfile: "$VD_DIR/nsd.pid"
  xfrdfile: "$VD_DIR/xfrd.state"
  zonelistfile: "$VD_DIR/zone.list"
  server-count: 1
  verbosity: 0
  # Response rate limiting would cap every loopback client at 200 answers a second.
  rrl-ratelimit: 0
  rrl-whitelist-ratelimit: 0
remote-control:
  control-enable: no
zone:
  name: bench.test
  zonefile: bench.test.zone
CONF
  nsd -d -c "$VD_DIR/nsd.conf" > "$VD_DIR/nsd.log" 2>&1 &
  NSD_PID=$!
  trap 'kill "$NSD_PID" 2> /dev/null || true' EXIT
  for _ in $(seq 100); do
    adnshost --config "nameserver $VERIFY_DNS" -t mx- d000000.bench.test > /dev/null 2>&1 && return
    sleep 0.1
  done
  die "NSD does not answer on $VERIFY_DNS (see $VD_DIR/nsd.log)"
}
# "verify domains": Verify Domains, MX mode, 100 threads, domain list; adnshost asks for the
# same MX records asynchronously (raw MX, as Verify Domains without connection tests).
case_verify_domains() {
  ensure_verify_zone
  start_nsd
  INPUTS=("$VD_DOMAINS")
  OUT_B="$TMPDIR_BENCH/good.brenvik.txt"; OUT_P="$TMPDIR_BENCH/out.peer.txt"
  BRENVIK=(VerifyDomains VerifyDomainLists=1 CheckThreads=100 "DnsServer=$VERIFY_DNS" DnsTimeoutMs=5000 DnsRetries=2
           RemoveBackupFiles=1 "TempDir=$TMPDIR_BENCH" "GoodFile=$OUT_B" "BadFile=$TMPDIR_BENCH/bad.brenvik.txt"
           "$VD_DOMAINS")
  peer_command() { adnshost --config "nameserver $VERIFY_DNS" -a -f -t mx- < "$VD_DOMAINS" > "$OUT_P" 2> /dev/null || true; }
  PEER_TEXT='adnshost -a -f -t mx-'
  check_outputs() {
    local good answered
    good=$(wc -l < "$OUT_B"); answered=$(grep -c ' MX ' "$OUT_P" || true)
    echo "  good domains: Brenvik $good, adnshost answers with MX: $answered (expected $((VD_COUNT / 2)))" >&2
    [ "$good" -eq $((VD_COUNT / 2)) ] && [ "$answered" -eq $((VD_COUNT / 2)) ]
  }
}

warm_inputs() { for f in "${INPUTS[@]}"; do cat "$f" > /dev/null; done; }
clean_outputs() { rm -f "${OUT_B:-}" "${OUT_P:-}"; rm -rf "$TMPDIR_BENCH"; mkdir -p "$TMPDIR_BENCH"; }

# timed LOG CMD...: runs CMD under /usr/bin/time -v; sets WALL (s) and RSS_KB.
timed() {
  local log="$1"; shift
  # /usr/bin/time cannot run a shell function (the peers): a child bash runs it, inheriting the
  # function and the variables the cases use.
  if declare -F "$1" > /dev/null; then
    export -f "$1"
    export ADDR ADDR_SORTED TEXT READ_FILE OUT_B OUT_P TMPDIR_BENCH BRENVIK_RSS_KB EMAIL_PATTERN \
      RANDOMIZE_INPUT LOG VD_DOMAINS VERIFY_DNS IPV4_PATTERN IPV4_SIMPLE DOMAIN_PATTERN SUPP MASTER_SORTED NEW_1M SEP SEP_P \
      FILTER_DOMAINS FILTER_STRINGS DRIVER
    set -- bash -c "$1"
  fi
  /usr/bin/time -v -o "$log.time" "$@" 2> "$log.err" > /dev/null || { cat "$log.err" >&2; die "failed: $*"; }
  WALL=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$log.time")
  RSS_KB=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log.time")
}

median() { sort -g | awk '{a[NR] = $1} END {if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

run_case() {
  local name="$1" runs="$2"
  declare -F "case_$name" > /dev/null || die "unknown case '$name' (try: compare.sh list)"
  [ -x "$DRIVER" ] || die "driver not found: $DRIVER (build brenvik-bench or set BRENVIK_BENCH)"
  "case_$name"
  mkdir -p "$DATA" "$TMPDIR_BENCH"
  local logs; logs="$(mktemp -d)"
  local bw=() pw=() ratios=() brss=() prss=()
  BRENVIK_RSS_KB=""
  echo "case $name: $runs interleaved pairs; load: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  for ((i = 1; i <= runs; i++)); do
    clean_outputs
    if declare -F prepare_brenvik > /dev/null; then prepare_brenvik; fi
    warm_inputs
    timed "$logs/b$i" "$DRIVER" "${BRENVIK[@]}"
    local b="$WALL"; bw+=("$WALL"); brss+=("$RSS_KB")
    [ -n "$BRENVIK_RSS_KB" ] || BRENVIK_RSS_KB="$RSS_KB"
    clean_outputs; warm_inputs
    timed "$logs/p$i" peer_command
    pw+=("$WALL"); prss+=("$RSS_KB")
    ratios+=("$(awk -v b="$b" -v p="$WALL" 'BEGIN {printf "%.3f", b / p}')")
    echo "  pair $i: brenvik ${b}s (${brss[-1]} KB)  peer ${WALL}s (${prss[-1]} KB)  ratio ${ratios[-1]}  [$(grep -hE 'SortLists:|VerifyDomains:' "$logs/b$i.err" || true)]" >&2
  done
  local verdict="not checked"
  if declare -F check_outputs > /dev/null; then
    clean_outputs
    if declare -F prepare_brenvik > /dev/null; then prepare_brenvik; fi
    "$DRIVER" "${BRENVIK[@]}" 2> /dev/null; peer_command
    if check_outputs; then verdict="identical"; else verdict="DIFFERENT"; fi
    unset -f check_outputs
  fi
  local bm pm rm brm prm
  bm=$(printf '%s\n' "${bw[@]}" | median); pm=$(printf '%s\n' "${pw[@]}" | median)
  rm=$(printf '%s\n' "${ratios[@]}" | median)
  brm=$(printf '%s\n' "${brss[@]}" | median); prm=$(printf '%s\n' "${prss[@]}" | median)
  printf '| %s | %s | %s | %s | %s MB | %s MB | %s | %s |\n' "$name" "$PEER_TEXT" "$bm" "$pm" \
    "$((brm / 1024))" "$((prm / 1024))" "$rm" "$verdict"
  unset -f prepare_brenvik 2> /dev/null || true
  rm -rf "$logs"; clean_outputs; rm -rf "$TMPDIR_BENCH"
}

case "${1:-}" in
  "" | -h | --help) sed -n '3,19p' "$0"; exit 2 ;;
  list) declare -F | awk '$3 ~ /^case_/ {sub(/^case_/, "", $3); print $3}' ;;
  *)
    echo '| case | peer | Brenvik median s | peer median s | Brenvik peak RSS | peer peak RSS | median ratio Brenvik/peer | outputs |'
    echo '|---|---|---|---|---|---|---|---|'
    run_case "$1" "${2:-5}"
    ;;
esac
