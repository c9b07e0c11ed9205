#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/check-includes.py on a small tree beside the real layer declarations: it passes the
# tree as built, and fails, naming the line, on each include planted across the rule.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
check="$repo/tools/check-includes.py"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

make_tree() {
  rm -rf "$root/src"
  mkdir -p "$root/src/engine/io" "$root/src/cleaning/actions" "$root/src/listops" "$root/src/ui/pages"
  cp "$repo/src/CMakeLists.txt" "$root/src/"
  printf '#pragma once\n' > "$root/src/engine/io/Reader.h"
  printf '#include "engine/io/Reader.h"\n' > "$root/src/engine/io/Reader.cpp"
  printf '#pragma once\n' > "$root/src/engine/MailListUtils.h"
  printf '#include "engine/MailListUtils.h"\n' > "$root/src/engine/MailListUtils.cpp"
  printf '#pragma once\n#include "engine/io/Reader.h"\n' > "$root/src/cleaning/Scanner.h"
  printf '#include "cleaning/Scanner.h"\n#include <string>\n' > "$root/src/cleaning/Scanner.cpp"
  printf '#include "engine/MailListUtils.h"\n#include "cleaning/Scanner.h"\n' > "$root/src/cleaning/actions/Clean.cpp"
  printf '#include "listops/Tree.h"\n#include "cleaning/Scanner.h"\n' > "$root/src/listops/Tree.cpp"
  printf '#pragma once\n' > "$root/src/listops/Tree.h"
  printf '#include <QWidget>\n#include "ui_Page.h"\n#include "engine/MailListUtils.h"\n' > "$root/src/ui/pages/Page.cpp"
}

failures=0
expect() {  # expect STATUS TEXT: runs the check, compares its status and looks for TEXT in its output
  local want=$1 text=$2 out status=0
  out=$("$check" --root "$root" 2>&1) || status=$?
  if [ "$status" != "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAILED: wanted status $want and \"$text\"; got status $status:"
    echo "$out"
    failures=$((failures + 1))
  fi
}

make_tree
expect 0 ""

# A primitive of the engine reaches up into a subsystem.
make_tree
printf '#include "cleaning/Scanner.h"\n' >> "$root/src/engine/io/Reader.cpp"
expect 1 'src/engine/io/Reader.cpp:2: the engine layer may not include cleaning/Scanner.h (layer cleaning)'

# An algorithm class includes the hub.
make_tree
printf '#include "engine/MailListUtils.h"\n' >> "$root/src/listops/Tree.h"
expect 1 'src/listops/Tree.h:2: the listops layer may not include engine/MailListUtils.h (layer hub)'

# Qt below the user interface, and a path around the rule.
make_tree
printf '#include <QString>\n' >> "$root/src/cleaning/Scanner.cpp"
expect 1 'src/cleaning/Scanner.cpp:3: the cleaning layer includes Qt (<QString>)'
make_tree
printf '#include "../listops/Tree.h"\n' >> "$root/src/cleaning/Scanner.cpp"
expect 1 'name the file from src/, without ".."'

# A file no layer declares.
make_tree
mkdir -p "$root/src/engine/misc" && printf '#pragma once\n' > "$root/src/engine/misc/Loose.h"
expect 1 'src/engine/misc/Loose.h: belongs to no layer'

[ "$failures" = 0 ] && echo "check-includes: all planted includes were caught"
exit $((failures > 0))
