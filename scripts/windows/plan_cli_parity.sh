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
  python3 - "$DIR" <<'PY'
import collections, json, sys
d = sys.argv[1]
read = lambda name: open(f"{d}/{name}", "rb").read().split(b"\n")
requests, linux, windows = read("requests.jsonl"), read("linux.jsonl"), read("windows.jsonl")
fields = collections.Counter()
first = {}
for number, (request, a, b) in enumerate(zip(requests, linux, windows), 1):
    if a == b:
        continue
    try:
        op = json.loads(request).get("op", "?")
        ja, jb = json.loads(a), json.loads(b)
        keys = [k for k in ja if ja.get(k) != jb.get(k)] or ["(layout)"]
    except Exception:
        op, keys = "?", ["(unreadable)"]
    for k in keys:
        fields[f"{op}.{k}"] += 1
        first.setdefault(f"{op}.{k}", (number, a[:200], b[:200]))
print(f"  {len(linux)} answers, differing: " + ", ".join(f"{k} x{n}" for k, n in fields.most_common()))
for k, (number, a, b) in first.items():
    print(f"  first {k} at line {number}:\n    linux   {a.decode(errors='replace')}\n    windows {b.decode(errors='replace')}")
PY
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
command_status=0
for entry in "${commands[@]}"; do
  IFS='|' read -r -a args <<< "$entry"
  linux_out=$("$LINUX" "${args[@]}" 2>&1; echo "exit $?")
  windows_out=$(wine "$WIN" "${args[@]}" 2>&1; echo "exit $?")
  if [ "$linux_out" != "$windows_out" ]; then
    echo "plan-cli ${args[*]}: Linux says [$linux_out], Windows says [$windows_out]"
    command_status=1
  fi
done
# The report with the 统计 page's figures in words, from a saved reply of the
# draw service (file names as arguments; no bz.ini, so the initial settings).
python3 - > "$DIR/reply.json" <<'PY'
import json, random
rng = random.Random(7)
draws = [{"issue": f"20240101-{1300 - i:04d}", "code": ",".join(rng.choice("0123456789") for _ in range(5)),
          "time": "2024-01-01 00:00:00"} for i in range(300)]
print(json.dumps({"code": 0, "lottery": "BNBFFC", "data": {"total": len(draws), "list": draws}}, separators=(",", ":")))
PY
reports=("定位 个位 1" "二码 前二 0" "三码 中三 2" "四码 后四 1" "五码 五星 1" "定位 万位 20240101-1200")
for entry in "${reports[@]}"; do
  read -r type position start <<< "$entry"
  args=(report "$DIR/reply.json" "$DIR/no-bz.ini" --stats --type "$type" --position "$position" --start "$start")
  if [ "$("$LINUX" "${args[@]}" 2>&1; echo "exit $?")" != "$(wine "$WIN" "${args[@]}" 2>&1; echo "exit $?")" ]; then
    echo "plan-cli ${args[*]}: the output differs"
    command_status=1
  fi
done
[ "$command_status" -eq 0 ] && echo "plan-cli commands: ${#commands[@]} commands and ${#reports[@]} reports with statistics give the same output on both"
[ "$status" -eq 0 ] && [ "$command_status" -eq 0 ]
