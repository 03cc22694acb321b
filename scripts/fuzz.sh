#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer and runs each for an equal share
# of a bounded time (FUZZ_SECONDS, 45 s in all by default; the first build of the game-flow
# target takes a few minutes more), starting from its seed inputs. Prints one line per target
# and exits non-zero when any of them crashed, leaked, tripped a sanitizer or broke an
# invariant; the input that did it is kept in the build folder's artifacts/.
#   FUZZ_SECONDS=600 scripts/fuzz.sh      a longer run
#   scripts/fuzz.sh fuzz_profile          only the named targets
#   FUZZ_BUILD_DIR=build/mine scripts/fuzz.sh   another build folder
set -euo pipefail
cd "$(dirname "$0")/.."

total_seconds=${FUZZ_SECONDS:-45}
build=${FUZZ_BUILD_DIR:-build/fuzz}
jobs=${FUZZ_BUILD_JOBS:-4}

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi

mkdir -p "$build"
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log" >&2; echo "fuzz: configuring failed" >&2; exit 1; }

if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets <"$build/targets.txt"; fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets" >&2; exit 1; }
for t in "${targets[@]}"; do
  grep -qx "$t" "$build/targets.txt" || { echo "fuzz: $t: no such target" >&2; exit 1; }
done
# Only the targets asked for: the game-flow ones build the whole game.
cmake --build "$build" -j "$jobs" --target "${targets[@]}" >"$build/build.log" 2>&1 \
  || { tail -40 "$build/build.log" >&2; echo "fuzz: building failed" >&2; exit 1; }
share=$(( total_seconds / ${#targets[@]} ))
[ "$share" -ge 1 ] || share=1

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks inside the system's libraries the game links are not ours.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
rm -rf "$build/artifacts"
mkdir -p "$build/artifacts"
status=0
for t in "${targets[@]}"; do
  exe="$build/$t"
  [ -x "$exe" ] || { echo "fuzz: $t: no such target" >&2; status=1; continue; }
  # New inputs go to the build folder; the seeds in the source tree are only read.
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds=()
  [ -d "tests/fuzz/corpus/$t" ] && seeds=("tests/fuzz/corpus/$t")
  dict=()
  [ -f "tests/fuzz/$t.dict" ] && dict=("-dict=tests/fuzz/$t.dict")
  # Seeds made from the game's own files, and options of the target's own (a larger input).
  if [ -x "tests/fuzz/$t.seeds.sh" ]; then
    mkdir -p "$build/seeds/$t"
    "tests/fuzz/$t.seeds.sh" "$build/seeds/$t"
    seeds+=("$build/seeds/$t")
  fi
  options=()
  [ -f "tests/fuzz/$t.options" ] && read -r -a options <"tests/fuzz/$t.options"
  log="$build/$t.log"
  set +e
  "$exe" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "${dict[@]}" "${options[@]}" \
    "$corpus" "${seeds[@]}" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  if [ $rc -eq 0 ]; then
    echo "fuzz: $t: ok, ${runs:-?} runs in ${share}s, coverage ${cov:-?}"
  else
    status=1
    echo "fuzz: $t: FAILED (exit $rc) after ${runs:-?} runs; log $log" >&2
    grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|invariant broken' \
      "$log" >&2 || tail -20 "$log" >&2
    ls "$build/artifacts/$t-"* 2>/dev/null | sed 's/^/fuzz:   input: /' >&2 || true
  fi
done
exit $status
