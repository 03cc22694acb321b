#!/usr/bin/env bash
# The self-check tour's runs, on the optimised build, on a virtual screen that holds both window
# shapes (parts of a window off the screen read back as garbage):
#   landscape  --autotest (online when the score service is built)            1280x720
#   portrait   the same with --portrait --lang=ru                               720x1280
#   offline    --tour --offline, a fresh data folder, sound on, profile written 1280x720
#   shots, dbg, dbg2, dbg3   --autotest with --shots-only, --dbg, --dbg2, --dbg3
# Each run starts with an empty renders/game and has its own five-minute time-out. Afterwards:
# exit code 0, "AUTOTEST DONE fails=0", autotest.log equal to the tour lines of standard output
# (less the slam diagnostics), one PNG of the window's size, not one flat colour, per "shot"
# line, and each run's own checks. Screenshots, log, standard output and error are copied to
# build/release/tour/RUN/; summary.txt there has each run's wall time and frame rate.
#
#   bash scripts/tour.sh [RUN...]      (all runs when none is named)
set -uo pipefail
cd "$(dirname "$0")/.."

bin=build/release
artefacts=$bin/tour
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(landscape portrait offline shots dbg dbg2 dbg3)
for f in "$bin/tarvoline" "$bin/tour-check"; do
  [ -x "$f" ] || { echo "tour: $f is not built" >&2; exit 1; }
done

tmp=$(mktemp -d)
xvfb_pid=""
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

source scripts/free_display.sh
display=$(free_display 121 160)
Xvfb "$display" -screen 0 1280x1280x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
export DISPLAY="$display"
export ALSOFT_DRIVERS=null

# The score service on a free loopback port with a fresh database, for each online run, when it
# is built; the online checks need the game's online client too.
can_go_online=0
[ -x "$bin/tarvoline-server" ] && [ -d engine/net ] && can_go_online=1
api_args=()
online=0

start_server() {
  api_args=()
  online=0
  [ "$can_go_online" -eq 1 ] || return 0
  rm -f "$tmp"/scores.db*
  "$bin/tarvoline-server" --db="$tmp/scores.db" --port=0 --listen=127.0.0.1 >"$tmp/server.out" \
    2>"$tmp/server.err" &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q '^listening on ' "$tmp/server.out" 2>/dev/null && break
    sleep 0.05
  done
  local port
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$tmp/server.out")
  if [ -z "$port" ]; then
    echo "tour: the score service did not start:" >&2
    cat "$tmp/server.err" >&2
    status=1
    return 0
  fi
  api_args=(--net "--api=http://127.0.0.1:$port")
  online=1
}

# Stops the service by its process id; it writes what it holds before it exits.
stop_server() {
  [ -n "$server_pid" ] || return 0
  kill -TERM "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  server_pid=""
}

status=0
mkdir -p "$artefacts"
: >"$artefacts/summary.txt"

fail() {
  echo "tour: $run: $*" >&2
  run_ok=0
}

# The checks every run has; $1 is the window size.
common_checks() {
  local out=$1 size=$2
  [ "$rc" -eq 0 ] || fail "exit code $rc"
  grep -qx 'AUTOTEST DONE fails=0' "$out" || fail 'no "AUTOTEST DONE fails=0"'
  if [ -f autotest.log ]; then
    grep '^AUTOTEST ' "$out" | grep -v '^AUTOTEST impact ' | cmp -s - autotest.log ||
      fail "autotest.log differs from the tour lines of standard output"
  else
    fail "no autotest.log"
  fi
  local shots=()
  while IFS= read -r name; do shots+=("renders/game/$name.png"); done \
    < <(sed -n 's/^AUTOTEST shot //p' "$out")
  if [ ${#shots[@]} -gt 0 ]; then
    "$bin/tour-check" shots "$size" "${shots[@]}" >&2 || fail "screenshots (above)"
  fi
}

# run NAME WINDOW_SIZE ARGS...: one tour with its own time-out, its artefacts and checks.
run_tour() {
  run=$1 size=$2
  shift 2
  local dir="$artefacts/$run" out="$tmp/$run.out" err="$tmp/$run.err"
  rm -rf renders/game "$dir" autotest.log
  mkdir -p "$dir"
  local t0 t1
  t0=$(date +%s.%N)
  timeout 300 "$@" >"$out" 2>"$err"
  rc=$?
  t1=$(date +%s.%N)
  [ "$rc" -eq 124 ] && echo "tour: $run: timed out after 5 minutes" >&2
  cp "$out" "$dir/stdout.txt"
  cp "$err" "$dir/stderr.txt"
  [ -f autotest.log ] && cp autotest.log "$dir/"
  cp renders/game/*.png "$dir/" 2>/dev/null
  run_ok=1
  common_checks "$out" "$size"
  local fps
  fps=$(sed -n 's/^AUTOTEST fps //p' "$out")
  printf '%-10s %6.1f s  fps %s  exit %s\n' "$run" "$(awk "BEGIN { print $t1 - $t0 }")" "${fps:--}" "$rc" \
    >>"$artefacts/summary.txt"
}

finish_run() {
  if [ "$run_ok" -eq 1 ]; then
    echo "tour: $run passed"
  else
    status=1
  fi
}

# The score entries the service holds: the greeting, a cleared wave's entry, both game overs.
online_checks() {
  [ "$online" -eq 1 ] || return 0
  local db="$tmp/scores.db"
  local players cleared finals
  players=$(sqlite3 "$db" 'SELECT COUNT(*) FROM players')
  cleared=$(sqlite3 "$db" 'SELECT COUNT(*) FROM scores WHERE final = 0')
  finals=$(sqlite3 "$db" 'SELECT COUNT(*) FROM scores WHERE final = 1')
  [ "${players:-0}" -ge 1 ] || fail "the service holds no greeted player"
  [ "${cleared:-0}" -ge 1 ] || fail "the service holds no cleared-wave entry"
  [ "${finals:-0}" -ge 2 ] || fail "the service holds ${finals:-0} final entries, not 2"
}

game=("$bin/tarvoline")
for run in "${runs[@]}"; do
  case $run in
    landscape)
      start_server
      run_tour landscape 1280x720 "${game[@]}" --autotest "${api_args[@]}"
      stop_server
      online_checks
      ;;
    portrait)
      start_server
      run_tour portrait 720x1280 "${game[@]}" --autotest "${api_args[@]}" --portrait --lang=ru
      stop_server
      online_checks
      ;;
    offline)
      data="$tmp/data"
      rm -rf "$data"
      mkdir -p "$data"
      run_tour offline 1280x720 env XDG_DATA_HOME="$data" LC_ALL=C.UTF-8 "${game[@]}" --tour \
        --offline
      "$bin/tour-check" profile "$data/tarvoline/tarvoline.cfg" en >&2 || fail "the profile (above)"
      ;;
    shots)
      run_tour shots 1280x720 "${game[@]}" --autotest --shots-only
      [ "$(grep -c '^AUTOTEST ok   ' "$tmp/shots.out")" -eq 2 ] || fail "not 2 checks"
      [ "$(grep -c '^AUTOTEST shot ' "$tmp/shots.out")" -eq 4 ] || fail "not 4 shots"
      ;;
    dbg)
      run_tour dbg 1280x720 "${game[@]}" --autotest --dbg
      [ "$(grep -c '^AUTOTEST t=' "$tmp/dbg.out")" -eq 18 ] || fail 'not 18 "t=" lines'
      grep -m1 '^AUTOTEST t=' "$tmp/dbg.out" | grep -q '^AUTOTEST t=0\.0 ' ||
        fail 'the first line is not "t=0.0"'
      ;;
    dbg2)
      run_tour dbg2 1280x720 "${game[@]}" --autotest --dbg2
      grep -q '^AUTOTEST mouse ' "$tmp/dbg2.out" || fail 'no "mouse" line'
      ;;
    dbg3)
      run_tour dbg3 1280x720 "${game[@]}" --autotest --dbg3
      kills=$(sed -n 's/^AUTOTEST stats .*"kills":\([0-9]*\).*/\1/p' "$tmp/dbg3.out")
      [ "${kills:-0}" -gt 0 ] || fail "no kills in the stats line"
      ;;
    *)
      echo "tour: no run \"$run\"" >&2
      exit 2
      ;;
  esac
  finish_run
done

rm -rf renders/game autotest.log
cat "$artefacts/summary.txt"
[ "$can_go_online" -eq 1 ] ||
  echo "tour: the score service or the online client is not built; landscape and portrait ran offline"
exit $status
