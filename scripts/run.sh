#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game (see README).
# Unless --offline or --api=URL is given, a local score service (tarvoline-server) is started
# first on loopback, its database in the game's data folder, the game is pointed at it, and the
# service is stopped by its process id when the game ends. Without a built service the game
# plays offline.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
# Only the game, the data it reads (models, sounds, music) and the local score service: the
# tests are for scripts/test.sh.
targets=(tarvoline models audio_assets music_assets)
[ -f server/CMakeLists.txt ] && targets+=(tarvoline-server)
cmake --build --preset release --target "${targets[@]}"

game=./build/release/tarvoline
service=./build/release/tarvoline-server

for arg in "$@"; do
  case "$arg" in
    --offline | offline | --offline=* | offline=* | --api | api | --api=* | api=*) exec "$game" "$@" ;;
  esac
done
if [ ! -x "$service" ]; then
  echo "run: tarvoline-server is not built; playing offline" >&2
  exec "$game" --offline "$@"
fi

data="${XDG_DATA_HOME:-$HOME/.local/share}/tarvoline"
umask 077  # the database and the service's output are the player's alone
mkdir -p "$data"
chmod 700 "$data"
said="$data/score-service.out"
: >"$said"
"$service" --db="$data/scores.db" --port=0 --listen=127.0.0.1 >"$said" 2>>"$data/score-service.log" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

address=""
for _ in $(seq 100); do  # up to 10 s
  address=$(sed -n 's/^listening on //p' "$said" | head -1)
  [ -n "$address" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "run: the local score service did not start (see $data/score-service.log); playing offline" >&2
  "$game" --offline "$@"
  exit $?
fi
set +e
"$game" --api="http://$address" "$@"
exit $?
