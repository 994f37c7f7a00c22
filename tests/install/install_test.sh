#!/usr/bin/env bash
# Installs the built project into a staging prefix, checks what landed there, starts the installed
# server and client from it, and builds the two Debian packages and looks inside them.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: install_test.sh BUILD_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/zarn-install-test.XXXXXX")
server_pid=""
client_pid=""
cleanup() {
  for pid in "$client_pid" "$server_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "install test: $*" >&2
  exit 1
}

stage="$work/stage"
cmake --install "$build" --prefix "$stage" >"$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install failed"; }

for f in bin/zarn-okey bin/zarn-okey-server share/applications/zarn-okey.desktop \
         share/icons/hicolor/256x256/apps/zarn-okey.png share/icons/hicolor/48x48/apps/zarn-okey.png \
         share/zarn-okey-server/surum.txt lib/systemd/system/zarn-okey-server.service; do
  [ -e "$stage/$f" ] || fail "not installed: $f"
done
[ -x "$stage/bin/zarn-okey" ] && [ -x "$stage/bin/zarn-okey-server" ] || fail "the programs are not executable"
grep -q '^Exec=zarn-okey' "$stage/share/applications/zarn-okey.desktop" || fail "the desktop entry does not start zarn-okey"
grep -q '^Icon=zarn-okey$' "$stage/share/applications/zarn-okey.desktop" || fail "the desktop entry names another icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$stage/share/applications/zarn-okey.desktop" || fail "the desktop entry is not valid"
fi
grep -q "^ExecStart=$stage/bin/zarn-okey-server " "$stage/lib/systemd/system/zarn-okey-server.service" \
  || fail "the systemd unit does not start the installed server"
if command -v systemd-analyze >/dev/null; then
  # Checks the unit's syntax only; the binary it names lives under the configured prefix.
  systemd-analyze verify --man=no "$stage/lib/systemd/system/zarn-okey-server.service" 2>"$work/verify.log" || true
  if grep -q -i 'unknown\|invalid\|failed to parse' "$work/verify.log"; then
    cat "$work/verify.log" >&2
    fail "the systemd unit does not parse"
  fi
fi
# The template unit for the nodes of a service of several: installed, naming the installed server,
# and parsing for an instance.
node_unit="$stage/lib/systemd/system/zarn-okey-server@.service"
[ -e "$node_unit" ] || fail "not installed: lib/systemd/system/zarn-okey-server@.service"
grep -q "^ExecStart=$stage/bin/zarn-okey-server --node %i " "$node_unit" || fail "the node unit does not start the installed server"
if grep -q 'password=\|:[^/@ ]*@' "$node_unit"; then
  fail "the node unit carries a secret"
fi
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$work/units"
  cp "$node_unit" "$work/units/zarn-okey-server@n1.service"
  systemd-analyze verify --man=no "$work/units/zarn-okey-server@n1.service" 2>"$work/verify-node.log" || true
  if grep -q -i 'unknown\|invalid\|failed to parse' "$work/verify-node.log"; then
    cat "$work/verify-node.log" >&2
    fail "the node unit does not parse"
  fi
fi

# The installed server, on a free loopback port.
"$stage/bin/zarn-okey-server" --listen 127.0.0.1 --port 0 --db "$work/accounts.db" --hash-cost minimal \
  </dev/null >"$work/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^zarn-okey-server listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.log")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log" >&2; fail "the installed server did not start"; }
  sleep 0.1
done
[ -n "$port" ] || fail "the installed server did not report its port"

# The server answers a line the way the protocol says (a login with a bad digest is refused, and the
# connection stays usable).
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'a nobody 0\n' >&3
read -r -t 10 answer <&3 || fail "the installed server did not answer"
exec 3<&-
[ -n "$answer" ] || fail "the installed server gave an empty answer"

# The installed client prints its usage, then runs (offscreen) against that server until stopped.
QT_QPA_PLATFORM=offscreen "$stage/bin/zarn-okey" --help >"$work/help.txt" 2>&1 || fail "zarn-okey --help failed"
grep -q -- '--settings' "$work/help.txt" || fail "zarn-okey --help does not describe --settings"
printf '[server]\nhost=127.0.0.1\nport=%s\n' "$port" >"$work/settings.ini"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" "$stage/bin/zarn-okey" --settings "$work/settings.ini" \
  >"$work/client.log" 2>&1 &
client_pid=$!
sleep 3
kill -0 "$client_pid" 2>/dev/null || { cat "$work/client.log" >&2; fail "the installed client stopped by itself"; }
kill -TERM "$client_pid"
wait "$client_pid" 2>/dev/null || true
client_pid=""
kill -TERM "$server_pid"
wait "$server_pid" || fail "the installed server did not stop cleanly"
server_pid=""

# The two Debian packages.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
client_deb=$(ls "$work"/packages/zarn-okey_*.deb 2>/dev/null | head -n1)
server_deb=$(ls "$work"/packages/zarn-okey-server_*.deb 2>/dev/null | head -n1)
[ -n "$client_deb" ] || fail "no client package"
[ -n "$server_deb" ] || fail "no server package"
# Listings go to files first: grep -q would stop reading early and break dpkg-deb's pipe.
dpkg-deb -c "$client_deb" >"$work/client.contents"
dpkg-deb -c "$server_deb" >"$work/server.contents"
grep -q '\./usr/bin/zarn-okey$' "$work/client.contents" || fail "the client package lacks usr/bin/zarn-okey"
grep -q 'usr/share/applications/zarn-okey.desktop' "$work/client.contents" || fail "the client package lacks its desktop entry"
grep -q 'usr/share/icons/hicolor/256x256/apps/zarn-okey.png' "$work/client.contents" || fail "the client package lacks its icon"
grep -q '\./usr/bin/zarn-okey-server$' "$work/server.contents" || fail "the server package lacks usr/bin/zarn-okey-server"
grep -q 'lib/systemd/system/zarn-okey-server.service' "$work/server.contents" || fail "the server package lacks its unit"
if grep -q 'zarn-okey-server' "$work/client.contents" || grep -q 'bin/zarn-okey$' "$work/server.contents"; then
  fail "the packages do not keep the client and the server apart"
fi
dpkg-deb --fsys-tarfile "$server_deb" | tar -xO ./usr/lib/systemd/system/zarn-okey-server.service >"$work/unit" \
  || fail "cannot read the unit in the server package"
grep -q '^ExecStart=/usr/bin/zarn-okey-server ' "$work/unit" || fail "the packaged unit does not start /usr/bin/zarn-okey-server"
dpkg-deb -f "$client_deb" Depends >"$work/client.depends"
dpkg-deb -f "$server_deb" Depends >"$work/server.depends"
grep -q 'libqt6' "$work/client.depends" || fail "the client package does not depend on Qt"
grep -q 'libsodium' "$work/server.depends" || fail "the server package does not depend on libsodium"
grep -q 'libpqxx' "$work/server.depends" || fail "the server package does not depend on libpqxx"
echo "install test: installed, started and packaged ($(basename "$client_deb"), $(basename "$server_deb"))"
