#!/usr/bin/env bash
# Local play: builds the client and the server, starts the server on a free loopback port with bots
# and open registration, and runs the client against it in a settings profile of its own, so the
# user's own settings are never touched. The server stops when the client exits. The server's
# database (accounts, ratings, friends, history) is kept in the user's data folder between runs. Any
# name logs in: the first login creates the account with the password it used.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Zarn Okey is a desktop program and needs a display: no X11 or Wayland display was found" >&2
  echo "(DISPLAY and WAYLAND_DISPLAY are empty). Run this from a graphical session." >&2
  exit 1
fi

if [ -f scripts/setup.sh ]; then
  bash scripts/setup.sh
fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target zarn-okey zarn-okey-server

workdir=$(mktemp -d "${TMPDIR:-/tmp}/zarn-okey-local.XXXXXX")
# The local server's database lives in the user's data folder, readable by the user alone, so local
# accounts and ratings last from one run to the next. SQLite gives its -wal and -shm files the
# database file's mode.
data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/Dunravelo/ZarnOkey"
database="$data_dir/local-server.db"
mkdir -p "$data_dir"
chmod 700 "$data_dir"
touch "$database"
chmod 600 "$database"
server_pid=""
client_pid=""
cleanup() {
  if [ -n "$client_pid" ] && kill -0 "$client_pid" 2>/dev/null; then
    kill -TERM "$client_pid" 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
  fi
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT INT TERM

# Port 0: the system picks a free port, and the server says which one it got.
# The turn clock on the board counts the same time as the server: both get these values.
turn_seconds=90
first_turn_extra=30
# The web site (registration, version notes, profiles, chat links) runs in the same server, on a
# free loopback port of its own; its address becomes the client's web base.
build/release/server/zarn-okey-server --listen 127.0.0.1 --port 0 --db "$database" \
  --web-listen 127.0.0.1 --web-port 0 \
  --open-registration --bot-delay 2 --bot-think 900 \
  --turn-timeout "$turn_seconds" --first-turn-extra "$first_turn_extra" </dev/null >"$workdir/server.log" 2>&1 &
server_pid=$!

port=""
web_port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^zarn-okey-server listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$workdir/server.log")
  web_port=$(sed -n 's/^zarn-okey-server web on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$workdir/server.log")
  [ -n "$port" ] && [ -n "$web_port" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "The game server did not start:" >&2
    cat "$workdir/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$port" ] || [ -z "$web_port" ]; then
  echo "The game server did not report its port in time." >&2
  exit 1
fi

# The local-play profile stays between runs (window places, "Sesli", the remembered name); only its
# server address changes, since the port is new each time.
profile_dir="${XDG_CONFIG_HOME:-$HOME/.config}/Dunravelo"
profile="$profile_dir/ZarnOkey-local.ini"
mkdir -p "$profile_dir"
touch "$profile"
chmod 600 "$profile"
awk -v port="$port" -v web_port="$web_port" -v turn="$turn_seconds" -v extra="$first_turn_extra" '
  function put_server() { print "[server]"; print "host=127.0.0.1"; print "port=" port; print "" }
  function put_web() { print "[web]"; print "base=http://127.0.0.1:" web_port; print "" }
  /^\[/ { section = $0 }
  function put_clock() { print "[clock]"; print "turn-seconds=" turn; print "first-turn-extra=" extra; print "" }
  section == "[server]" || section == "[web]" || section == "[clock]" { next }
  { print }
  END { put_server(); put_web(); put_clock() }
' "$profile" >"$workdir/profile.ini"
cat "$workdir/profile.ini" >"$profile"

echo "Game server on 127.0.0.1:$port (bots fill empty seats after 2 seconds). Log in with any name."
echo "Web site on http://127.0.0.1:$web_port (registration, profiles, version notes)."
echo "Its accounts and ratings are kept in $database."
# In the background and waited for, so that stopping this script stops the client and the server.
build/release/program/zarn-okey --settings "$profile" "$@" &
client_pid=$!
wait "$client_pid"
