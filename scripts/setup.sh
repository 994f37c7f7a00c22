#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Zarn Okey need.
# Idempotent and non-interactive; run as root. Skips apt entirely when all packages are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qtkeychain-qt6-dev
  libqt6svg6-dev qt6-qpa-plugins
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev libsodium-dev
  libpqxx-dev postgresql redis-server libhiredis-dev
  xvfb xdotool x11-utils
  fonts-noto-color-emoji fonts-dejavu-core fonts-liberation
  qt6-httpserver-dev qt6-websockets-dev
  chromium nodejs
)
# npm comes with some builds of nodejs and as a package of its own with Debian's: ask for the
# package only when the command is missing.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
