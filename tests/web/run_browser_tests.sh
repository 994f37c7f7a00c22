#!/usr/bin/env bash
# Runs the browser tests: installs playwright-core from the lock file into tests/web/node_modules
# when it is missing or stale (npm ci; no browser is downloaded), then drives Debian's chromium.
# Usage: run_browser_tests.sh SERVER WEB_LOGIN
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
server="$(realpath "$1")"
login="$(realpath "$2")"
if [ ! -x /usr/bin/chromium ]; then
  echo "web browser tests: /usr/bin/chromium is missing (scripts/setup.sh installs Debian's chromium)" >&2
  exit 1
fi
stamp="$here/node_modules/.zarn-lock"
if [ ! -f "$stamp" ] || ! cmp -s "$here/package-lock.json" "$stamp"; then
  (cd "$here" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$stamp"
fi
cd "$here"
ZARN_SERVER="$server" ZARN_WEB_LOGIN="$login" exec node --test --test-concurrency=1 --test-timeout=120000 browser_test.mjs
