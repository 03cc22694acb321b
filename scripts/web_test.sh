#!/usr/bin/env bash
# The browser build and its tests: the web preset (after the release build, whose tools make the
# assets it packs), the headless logic suites under node, then the page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs

[ -e assets/models/kitchen.glb ] || { cmake --preset release >/dev/null && cmake --build --preset release; }
cmake --preset web >/dev/null
cmake --build --preset web
status=0
ctest --preset web || status=1
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
# The browser tours (they need the release build's score service and tour-check) run beside
# the quicker checks; each writes its own log, shown when it fails.
[ -x build/release/tarvoline-server ] || cmake --build --preset release
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
timeout 1620 node tests/web/tour.mjs build/web >"$logs/tour.log" 2>&1 &
tour_pid=$!
for t in query_test first_frame profile page text_entry music bad_input exit_code; do
  echo "web: $t"
  timeout 300 node "tests/web/$t.mjs" build/web >"$logs/$t.log" 2>&1 ||
    { cat "$logs/$t.log"; echo "web: $t failed" >&2; status=1; }
  tail -n 1 "$logs/$t.log"
done
echo "web: tour"
wait $tour_pid || { cat "$logs/tour.log"; echo "web: tour failed" >&2; status=1; }
grep '^tour: ' "$logs/tour.log" || true
exit $status
