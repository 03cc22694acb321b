#!/usr/bin/env bash
# Sets up, builds both presets and runs every test: the optimised build first, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer. Rendering tests draw into a
# virtual display started here and stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# Formatting is checked first (a second) and reported, but does not stop the tests.
format_status=0
bash scripts/format.sh --check || format_status=1

cmake --preset release >/dev/null
cmake --build --preset release
cmake --preset asan >/dev/null
cmake --build --preset asan

# A private virtual display, whatever the caller has.
source scripts/free_display.sh
display=$(free_display 90 120)
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/tmp/tarvoline-xvfb.log 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
export DISPLAY="$display"
export ALSOFT_DRIVERS=null  # a silent sound device where there is no sound card

status=0
ctest --preset release -j "$(nproc)" || status=1
# LeakSanitizer's exit tracer can crash after a passing test while software GL's threads wind
# down (a known fault of the sanitizer runtime, "Tracer caught signal 11"); a test gets one more
# try, so a real failure still fails twice.
ctest --preset asan -j "$(nproc)" --repeat until-pass:2 || status=1
[ -x scripts/fuzz.sh ] && { bash scripts/fuzz.sh || status=1; }
# The self-check tour's runs, on a virtual screen of their own (artefacts in build/release/tour).
bash scripts/tour.sh || status=1
# The browser build and its tests: the logic suites under node, the page's checks and both
# browser tours in headless Chromium. TARVOLINE_WEB=0 leaves them out.
if [ "${TARVOLINE_WEB:-1}" != 0 ]; then bash scripts/web_test.sh || status=1; fi
[ $format_status -eq 0 ] || { echo "test: the formatting check failed (see above)" >&2; status=1; }
exit $status
