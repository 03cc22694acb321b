#!/usr/bin/env bash
# Builds the browser version and serves it on http://127.0.0.1:8080/ (a local static server;
# Ctrl-C stops it). PORT=... picks another port.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
[ -e assets/models/kitchen.glb ] || { cmake --preset release >/dev/null && cmake --build --preset release; }
cmake --preset web >/dev/null
cmake --build --preset web
port="${PORT:-8080}"
echo "TARVOLINE in the browser: http://127.0.0.1:${port}/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
