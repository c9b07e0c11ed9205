#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Brenvik and starts the desktop program. Without a display it
# runs the example task file headless instead and says how to start the desktop program.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the example task file examples/nightly.aut headless."
  echo
  status=0
  build/bin/brenvik-cli run examples/nightly.aut || status=$?
  echo
  echo "Results are in examples/output/ (exit status $status)."
  echo "To start the desktop program: run ./run.sh in a desktop session, over 'ssh -X',"
  echo "or under a virtual display: xvfb-run ./run.sh"
  exit "$status"
fi
exec build/bin/Brenvik "$@"
