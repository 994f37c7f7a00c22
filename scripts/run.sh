#!/usr/bin/env bash
# Installs what is needed, builds the client and runs it against its configured game server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target zarn-okey

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Zarn Okey is a desktop program and needs a display: no X11 or Wayland display was found" >&2
  echo "(DISPLAY and WAYLAND_DISPLAY are empty). Run this from a graphical session." >&2
  exit 1
fi

exec build/release/ui/zarn-okey "$@"
