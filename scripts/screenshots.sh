#!/usr/bin/env bash
# Screenshots of the program as a player sees it: the login window, the lobby, a table in the middle
# of a hand (the rack arranged with "Seri Diz", an okey marked on it when the deal gives one, the
# turn clock running), the partner rack window (another player's winning rack), the end of the hand
# told beside the board, the smiley and character pickers and the vote window. The end-to-end scenario plays against the real server on loopback
# under a private Xvfb display and saves each window as it reaches it.
# Usage: scripts/screenshots.sh [OUTPUT_DIR]   (default docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-docs/screenshots}
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs" --target program_end_to_end_test zarn-okey-server

work=$(mktemp -d "${TMPDIR:-/tmp}/zarn-shots.XXXXXX")
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display number and writes it to the pipe.
exec 4<> <(:)
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&4 || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
exec 4<&-

wanted=(login lobby table partner-rack hand-end smiley-picker character-picker vote)
mkdir -p "$out"
# The partner rack window only comes up when a bot wins the hand, so a few deals are tried.
# (A deal without an okey in the player's hand shows the table at the third discard instead.)
for seed in 1 2 3 4 5 6 7 8; do
  rm -f "$work"/*.png
  if DISPLAY=":$display" QT_QPA_PLATFORM=xcb ZARN_SCREENSHOT_DIR="$work" ZARN_E2E_SEED="$seed" \
     timeout 300 build/ci/tests/e2e/program_end_to_end_test >"$work/run.log" 2>&1; then
    missing=()
    for name in "${wanted[@]}"; do
      [ -f "$work/$name.png" ] || missing+=("$name")
    done
    if [ ${#missing[@]} -eq 0 ]; then
      for name in "${wanted[@]}"; do
        cp "$work/$name.png" "$out/$name.png"
      done
      echo "Screenshots (deal $seed) in $out: ${wanted[*]}"
      exit 0
    fi
  else
    tail -n 30 "$work/run.log" >&2
  fi
done
echo "No deal gave every screenshot." >&2
exit 1
