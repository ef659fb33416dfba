#!/usr/bin/env bash
# Runs the program with the bundled demo service on a virtual screen, with the
# session and accessibility buses and a caching screen-reader client
# (caching_reader.py), drives searches, plan-type clicks and a reload, and
# counts the lines in the program's output where Qt was asked for a list cell
# that no longer exists ("invalid index"). Prints the counts and how many
# children-changed events the client saw; keeps the logs in the folder it
# names.
#   tools/screen-reader/check.sh [BUILD_DIR]     (default build/release)
# Needs xvfb, xdotool, dbus, at-spi2-core and python3-pyatspi (scripts/setup.sh).
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD="$(cd "${1:-$HERE/../../build/release}" && pwd)"
if [ -z "${LT_SCREEN_READER_SESSION:-}" ]; then
  LT_SCREEN_READER_SESSION=1 exec dbus-run-session -- "$0" "$BUILD"
fi
OUT="$(mktemp -d /tmp/screen-reader-check.XXXXXX)"
PIDS=()
cleanup() { for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done; }
trap cleanup EXIT

exec 5<> "$OUT/display"
Xvfb -displayfd 5 -screen 0 1280x900x24 >"$OUT/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [ -s "$OUT/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$OUT/display")"
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$OUT/bus.log" 2>&1 &
PIDS+=($!)
sleep 1

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$BUILD/tools/demo-service/demo-service" --port "$PORT" >"$OUT/service.log" 2>&1 &
PIDS+=($!)
URL="http://127.0.0.1:$PORT"
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break; sleep 0.1; done

mkdir -p "$OUT/work"
(cd "$OUT/work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$BUILD/src/app/ui/lottery-plan" \
   --draw-service "$URL" --main-server "$URL/main/" --backup-server "$URL/backup/" \
   >"$OUT/program.out" 2>"$OUT/program.err") &
PIDS+=($!)
sleep 4
/usr/bin/python3 "$HERE/caching_reader.py" "$OUT/reader.log" >"$OUT/reader.out" 2>&1 &
PIDS+=($!)
sleep 2

press() { /usr/bin/python3 "$HERE/press.py" "$1" || true; sleep "$2"; }
press 进入软件 2
for _ in 1 2; do
  press 定位 2
  press 搜索新公式 12   # the search fills the search list
  press 搜索新公式 3    # stops it
  press 五码 3          # the position list: five items to one; the search list refilled
  press 搜索新公式 8    # a new search clears the list and fills it again
  press 搜索新公式 3    # stops it
  press 重新载入记录 5  # the grid and the verification-start list reloaded
done

echo "Asks for cells that no longer exist, by message:"
grep -i "invalid index" "$OUT/program.err" | sed -E 's/ at: .*//; s/index: .* for /index for /' | sort | uniq -c || true
echo "Total: $(grep -ci 'invalid index' "$OUT/program.err" || true)"
echo "children-changed events the client saw: $(grep -c 'children-changed' "$OUT/reader.log" || true)"
echo "Logs: $OUT"
