#!/usr/bin/env bash
# Builds the browser version and serves it with the score service on one origin:
#   bash scripts/serve_web.sh            -> http://127.0.0.1:8080/
# The release build comes first (its tools make assets/ and it holds tarvoline-server), then the
# web preset, then scripts/web_sizes.sh stages build/web/site/ with its precompressed files.
# The scores live in a local database of its own, build/web-serve/scores.db; FRESH=1 starts it
# empty. PORT=... picks another port. Ctrl-C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
port="${PORT:-8080}"
cmake --preset release >/dev/null
cmake --build --preset release
cmake --preset web >/dev/null
cmake --build --preset web
bash scripts/web_sizes.sh build/web >/dev/null
mkdir -p build/web-serve
[ "${FRESH:-0}" = 1 ] && rm -f build/web-serve/scores.db*
# The page's own origin is its score service in the browser build.
echo "TARVOLINE in the browser: http://127.0.0.1:${port}/"
exec build/release/tarvoline-server --listen=127.0.0.1 --port="$port" \
  --db=build/web-serve/scores.db --web=build/web/site
