#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
# Only the game and the data it reads (models, sounds, music): the tests are for scripts/test.sh.
cmake --build --preset release --target tarvoline models audio_assets music_assets
exec ./build/release/tarvoline "$@"
