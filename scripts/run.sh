#!/usr/bin/env bash
# Installs what is needed, builds the client and the game server, and plays locally: a server with
# bots on a free loopback port, the client connected to it in a settings profile of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
exec bash scripts/play-local.sh "$@"
