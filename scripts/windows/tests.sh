#!/usr/bin/env bash
# The Windows tests under Wine (run scripts/windows.sh first, or let it call
# this): every GoogleTest program of the cross build (base, expr, plan,
# search, feed, net and transport with their plain-HTTP servers on 127.0.0.1,
# archive, app core) and every widget test (Qt Test on the offscreen
# platform, with the two font files as its only fonts), then plan-cli.exe
# against the Linux plan-cli (plan_cli_parity.sh). Qt Test writes its result
# to a file (its output through a pipe is lost under Wine), which is printed.
# Exit code 1 when any program fails.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
source "$REPO/scripts/windows/wine_env.sh"
source "$REPO/scripts/windows/common.sh"
lt_win_locate_cache
trap lt_wine_stop EXIT
lt_wine_start

OUT="$LT_WIN_OUT"
# The tests find the DLLs in the programs' folder, and Qt Test's in the
# toolchain (it is not shipped); the widget tests see only the fonts in
# fonts/ (the offscreen platform on Windows reads QT_QPA_FONTDIR).
export WINEPATH="$(lt_wine_path "$OUT");$(lt_wine_path "$LT_WIN_PREFIX/bin")"
# Wine does not hand variables named QT_* from the Linux environment to
# Windows programs, so the widget tests get theirs from cmd's own `set`.
QT_SETTINGS="set QT_QPA_PLATFORM=offscreen&& set QT_QPA_FONTDIR=$(lt_wine_path "$OUT/fonts")"
LOGS="$OUT/test-logs"
rm -rf "$LOGS" && mkdir -p "$LOGS"

# One run of a test program; its exit status.
run_one() { # exe log
  local exe=$1 log=$2 status=0
  if [[ "$exe" == */tests/app/ui/* ]]; then
    (cd "$(dirname "$exe")" &&
      timeout 300 wine cmd /c "$QT_SETTINGS&& $(lt_wine_path "$exe") -o $(lt_wine_path "$log"),txt" >/dev/null 2>&1) ||
      status=$?
    [ -s "$log" ] || echo "(no result file)" > "$log"
  else
    (cd "$(dirname "$exe")" && timeout 300 wine "$exe" > "$log" 2>&1) || status=$?
  fi
  return "$status"
}

failed=()
second=()
count=0
started=$(date +%s)
while read -r exe; do
  name=$(basename "$exe" .exe)
  log="$LOGS/$name.txt"
  t0=$(date +%s.%N)
  status=0
  run_one "$exe" "$log" || status=$?
  if [ "$status" -ne 0 ]; then
    # Under Wine a test program now and then fails for Wine's own reasons,
    # never seen on Linux: a loopback HTTP request that connects and never
    # gets its reply (the feed's 30-s stall limit ends it), a program that
    # ends early without a word. A program that fails runs once more; the
    # first run is named and kept.
    printf 'FAIL %-48s exit %s (first run; it runs again)\n' "$name" "$status"
    grep -E '^FAIL!|^\[  FAILED  \]|Failure' "$log" | head -n 10 || true
    cp "$log" "$LOGS/$name.first-run.txt"
    status=0
    run_one "$exe" "$log" || status=$?
    [ "$status" -eq 0 ] && second+=("$name")
  fi
  t1=$(date +%s.%N)
  count=$((count + 1))
  if [ "$status" -eq 0 ]; then
    summary=$(grep -E '^Totals:|^\[  PASSED  \]' "$log" | tail -n 1 || true)
    printf 'PASS %-48s %5.1fs  %s\n' "$name" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" "$summary"
  else
    printf 'FAIL %-48s exit %s\n' "$name" "$status"
    grep -E '^FAIL!|^\[  FAILED  \]|Failure|error' "$log" | head -n 40 || true
    tail -n 5 "$log"
    failed+=("$name")
  fi
done < <(find "$OUT/tests" -name '*.exe' | sort)
[ ${#second[@]} -eq 0 ] || echo "Passed on the second run: ${second[*]} (first runs: $LOGS/*.first-run.txt)"
echo "Windows tests: $count programs in $(( $(date +%s) - started ))s, ${#failed[@]} failed ${failed[*]:-}"
echo "(each program's output: $LOGS/)"

parity=0
bash "$REPO/scripts/windows/plan_cli_parity.sh" || parity=$?
[ ${#failed[@]} -eq 0 ] && [ "$parity" -eq 0 ]
