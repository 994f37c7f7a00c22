#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors, and runs the whole test
# suite. Needs no display: widget tests run on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset ci
cmake --build --preset ci -j"$jobs"

export QT_QPA_PLATFORM=offscreen
ctest --preset ci -j"$jobs" --timeout 300
