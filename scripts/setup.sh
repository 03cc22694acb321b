#!/usr/bin/env bash
# Installs everything the game, its tools and its tests need on Debian 12, and fetches the
# interface font. Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config git ca-certificates clang libclang-rt-14-dev openssl
  clang-format
  # libraries
  libglfw3-dev libepoxy-dev libtinygltf-dev nlohmann-json3-dev libstb-dev
  libopenal-dev libvorbis-dev libmpg123-dev libcurl4-openssl-dev zlib1g-dev libcpp-httplib-dev
  libsqlite3-dev libicu-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
  # the score service for many processes, and its tests
  libpq-dev libhiredis-dev postgresql redis-server
  # running under a virtual display, audio without a card, looking at output
  xvfb xauth libgl1-mesa-dri x11-utils xdotool sox sqlite3
  # the browser build and its headless browser
  emscripten chromium
  brotli
  # fetching the font
  npm
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node/npm may come from outside Debian on a developer's machine; accept a working npm.
if command -v npm >/dev/null 2>&1; then
  missing=("${missing[@]/npm/}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/tarvoline-apt.log 2>&1 \
    || { tail -20 /tmp/tarvoline-apt.log >&2; echo "setup: apt-get install failed" >&2; exit 1; }
fi

# The interface font: Rubik SemiBold (round and bold enough to read over the table), OFL licence.
FONT=assets/fonts/Rubik.ttf
if [ ! -s "$FONT" ]; then
  echo "setup: fetching the Rubik font"
  tmp=$(mktemp -d)
  if ! (cd "$tmp" && npm pack --loglevel=error --fetch-retries=1 --fetch-timeout=60000 @expo-google-fonts/rubik@0.4 >npm.log 2>&1 && tar xzf ./*.tgz); then
    cat "$tmp/npm.log" >&2
    echo "setup: could not fetch the font package" >&2
    exit 1
  fi
  mkdir -p assets/fonts
  cp "$tmp/package/600SemiBold/Rubik_600SemiBold.ttf" "$FONT"
  cp "$tmp/package/LICENSE_FONT" assets/fonts/Rubik-OFL.txt 2>/dev/null || true
  rm -rf "$tmp"
fi
echo "setup: ready"
