#!/usr/bin/env bash
# plan-cli.exe under Wine and the Linux plan-cli must give the same bytes:
# the same batch of requests (plan_cli_requests.py: every op over a seeded
# spread of inputs) and the direct commands with UTF-8 arguments. The Linux
# program is built in build/release if missing. Run by tests.sh (with its
# wineserver); on its own it starts Wine itself.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
source "$REPO/scripts/windows/wine_env.sh"
if [ -z "${LT_WINE_RUNNING:-}" ]; then
  trap lt_wine_stop EXIT
  lt_wine_start
fi
LINUX="$REPO/build/release/tools/plan-cli/plan-cli"
if [ ! -x "$LINUX" ]; then
  (cd "$REPO" && cmake --preset release >/dev/null && cmake --build build/release --target plan-cli -j "${JOBS:-2}" >/dev/null)
fi
WIN="$LT_WIN_OUT/plan-cli.exe"
DIR="$LT_WIN_OUT/plan-cli-parity"
rm -rf "$DIR" && mkdir -p "$DIR"
python3 "$REPO/scripts/windows/plan_cli_requests.py" > "$DIR/requests.jsonl"

"$LINUX" batch < "$DIR/requests.jsonl" > "$DIR/linux.jsonl"
wine "$WIN" batch < "$DIR/requests.jsonl" > "$DIR/windows.jsonl"
status=0
if cmp -s "$DIR/linux.jsonl" "$DIR/windows.jsonl"; then
  echo "plan-cli batch: $(wc -l < "$DIR/requests.jsonl") requests, the same answers byte for byte"
else
  echo "plan-cli batch: the answers differ ($DIR/linux.jsonl, $DIR/windows.jsonl):"
  cmp "$DIR/linux.jsonl" "$DIR/windows.jsonl" || true
  diff <(head -c 2000000 "$DIR/linux.jsonl") <(head -c 2000000 "$DIR/windows.jsonl") | head -n 10 | cut -c1-300 || true
  status=1
fi

# The direct commands, arguments in UTF-8.
commands=(
  "eval|12369+985*84-552"
  "eval|1/3*3e-7"
  "normalize|f(1,2)>=３"
  "digits|ABC69+985*8D-EE2|12345|5"
  "eval|表达式"
)
for entry in "${commands[@]}"; do
  IFS='|' read -r -a args <<< "$entry"
  linux_out=$("$LINUX" "${args[@]}" 2>&1; echo "exit $?")
  windows_out=$(wine "$WIN" "${args[@]}" 2>&1; echo "exit $?")
  if [ "$linux_out" != "$windows_out" ]; then
    echo "plan-cli ${args[*]}: Linux says [$linux_out], Windows says [$windows_out]"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "plan-cli commands: ${#commands[@]} the same on both"
exit "$status"
