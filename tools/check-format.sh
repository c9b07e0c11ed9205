#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a tracked C++ source differs from what .clang-format makes of it, and names the
# files. `tools/check-format.sh --fix` rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --fix ]; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 -r -n 50 -P "$(nproc)" clang-format -i
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 -r -n 50 -P "$(nproc)" clang-format --dry-run --Werror 2>"$report"; then
  echo "These files differ from .clang-format (tools/check-format.sh --fix rewrites them):"
  grep -o '^[^:]*\.\(cpp\|h\)' "$report" | sort -u | sed 's/^/  /'
  exit 1
fi
