#!/usr/bin/env bash
# The captions the window manager shows, read off real X11 windows: the whole client runs under a
# private Xvfb display against the real server on loopback, logs in with typed keys, and the
# titles of the login, table and lobby windows must be exactly the program's own texts, with
# nothing appended by the platform.
# Usage: native_titles_test.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: native_titles_test.sh BUILD_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/zarn-titles.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
  echo "native titles test: $*" >&2
  echo "--- windows:" >&2
  titles >&2 || true
  exit 1
}

exec 4<> <(:)
Xvfb -displayfd 4 -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&4 || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
exec 4<&-
export DISPLAY=":$display"

"$build/server/zarn-okey-server" --listen 127.0.0.1 --port 0 --db "$work/server.db" --open-registration \
  </dev/null >"$work/server.log" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^zarn-okey-server listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/server.log" >&2; fail "the server did not report its port"; }

printf '[server]\nhost=127.0.0.1\nport=%s\n[web]\nbase=http://127.0.0.1\n' "$port" >"$work/profile.ini"
QT_QPA_PLATFORM=xcb "$build/program/zarn-okey" --settings "$work/profile.ini" >"$work/client.log" 2>&1 &
pids+=($!)

# Every visible top-level window's title, one per line.
titles() {
  xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r id; do
    xdotool getwindowname "$id" 2>/dev/null || true
  done
}

# Waits until a visible window has exactly this title; prints its id.
wait_for_title() {
  local wanted=$1
  for _ in $(seq 1 150); do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$wanted" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

login=$(wait_for_title "Zarn Okey - Bağlan") || fail "no window titled exactly \"Zarn Okey - Bağlan\""
wait_for_title "Zarn Okey - http://127.0.0.1" >/dev/null ||
  fail "no table window titled exactly \"Zarn Okey - http://127.0.0.1\""

# Log in with the keyboard: name, Tab, password, Enter.
xdotool windowfocus --sync "$login"
xdotool type --delay 20 "ayse"
xdotool key Tab
xdotool type --delay 20 "parola1"
xdotool key Return

wait_for_title "Zarn Okey - Masaya Katıl Veya Arkadaşlarına Gözat" >/dev/null ||
  fail "no lobby titled exactly \"Zarn Okey - Masaya Katıl Veya Arkadaşlarına Gözat\""
wait_for_title "Zarn Okey - http://127.0.0.1 - v1.0 -  [ayse]" >/dev/null ||
  fail "the table window's title after the login is not \"Zarn Okey - http://127.0.0.1 - v1.0 -  [ayse]\""

# Nothing anywhere carries the platform's suffix.
if titles | grep -q ' — '; then
  fail "a title carries an appended application name"
fi
echo "native titles test: passed"
