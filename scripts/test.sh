#!/usr/bin/env bash
# Sets everything up, builds and runs every test:
#  1. the release build with the windows (Qt Test offscreen) and all GoogleTest suites,
#     then its Debian packages (cpack) and the packages' control fields;
#  2. the GUI-free core with AddressSanitizer + UndefinedBehaviorSanitizer;
#  3. the threaded suites (transport, feed, plan, search, net, core with the welcome logic, archive) with ThreadSanitizer;
#  4. a short run of every libFuzzer target;
#  5. the Windows stage (scripts/windows.sh: the cross build, its tests under
#     Wine, the installer) when the Windows toolchain has been built once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
JOBS=${JOBS:-$(nproc)}

step() { printf '\n==== %s\n' "$*"; }

step "release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
ctest --preset release -j "$JOBS"

step "Debian packages of the release build"
(cd build/release && rm -f lottery-plan*.deb && cpack -G DEB >/dev/null &&
  for deb in lottery-plan_*.deb lottery-plan-demo_*.deb; do dpkg-deb -I "$deb"; done)

step "GUI-free core with address and undefined-behaviour sanitizers"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS"
ctest --preset asan -j "$JOBS"

step "threaded suites with ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$JOBS"
ctest --preset tsan -j "$JOBS" -L 'transport|feed|search|net|plan|core|archive'

step "fuzz targets, ${FUZZ_SECONDS}s each"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS"
shopt -s nullglob
# Each target runs on one thread: JOBS of them at a time, each printed once
# it has ended, in the order of the list; a target that fails prints the end
# of its output and fails the run once all have ended.
fuzz_one() { # target log
  local target=$1 log=$2 name corpus_src work status=0
  name=$(basename "$target")
  corpus_src="fuzz/$(basename "$(dirname "$target")")/corpus_${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus_src" ] && cp -r "$corpus_src"/. "$work"/
  "$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 "$work" > "$log" 2>&1 || status=$?
  rm -rf "$work"
  return "$status"
}
fuzz_logs=$(mktemp -d)
fuzz_targets=()
for target in build/fuzz/fuzz/*/fuzz_*; do
  [ -x "$target" ] && fuzz_targets+=("$target")
done
fuzz_failed=0
for ((first = 0; first < ${#fuzz_targets[@]}; first += JOBS)); do
  pids=()
  for ((i = first; i < first + JOBS && i < ${#fuzz_targets[@]}; ++i)); do
    fuzz_one "${fuzz_targets[i]}" "$fuzz_logs/$i.log" &
    pids+=("$!")
  done
  for ((i = first; i < first + ${#pids[@]}; ++i)); do
    echo "-- $(basename "${fuzz_targets[i]}")"
    if wait "${pids[i - first]}"; then
      tail -n 3 "$fuzz_logs/$i.log"
    else
      echo "(failed)"
      tail -n 60 "$fuzz_logs/$i.log"
      fuzz_failed=1
    fi
  done
done
rm -rf "$fuzz_logs"
if [ "$fuzz_failed" -ne 0 ]; then
  echo "a fuzz target failed"
  exit 1
fi

step "Windows build and tests under Wine"
source scripts/windows/common.sh
if ! lt_win_cache_complete; then
  echo "Windows stage skipped: run bash scripts/windows.sh once to build the toolchain"
else
  bash scripts/windows.sh
fi

step "all suites passed"
