#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders one help page in headless Chromium into docs/screenshots/ (the picture in the README).
# Usage: tools/help-screenshot.sh [PAGE.htm] [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
page=${1:-HTMLPage20.htm}
out=${2:-docs/screenshots/help-${page%.*}.png}
if ! command -v chromium >/dev/null; then
  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends chromium
fi
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1000,1650 \
  --screenshot="$PWD/$out" "file://$PWD/help/$page"
echo "$out"
