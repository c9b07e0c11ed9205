#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building and testing Brenvik needs, when any is missing.
# Sourced by run.sh and test.sh; safe to run again (does nothing when all are present).
set -euo pipefail

BRENVIK_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache python3 time clang libclang-rt-14-dev
  libgtest-dev libgmock-dev
  libpcre2-dev libssl-dev libarchive-dev libfreexl-dev unixodbc-dev unixodbc libsqliteodbc
  libasio-dev libcurl4-openssl-dev libpugixml-dev nlohmann-json3-dev dnsmasq-base
  nginx-light libnginx-mod-http-echo openssl zsh postfix nsd adns-tools microsocks postgrey
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev libvulkan-dev qt6-translations-l10n
)

missing=()
for pkg in "${BRENVIK_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  # Postfix is only there for smtp-sink in the tests: no mail configuration, no questions.
  echo "postfix postfix/main_mailer_type select No configuration" | "${sudo_cmd[@]}" debconf-set-selections
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
