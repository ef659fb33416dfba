#!/usr/bin/env bash
# The program's peak memory (VmHWM) after a session's steps, beside that of a
# bare Qt Widgets window showing one Chinese label in the same font, both
# measured the same way in the same run: the xcb platform on a virtual X
# display (Xvfb), QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in a D-Bus session with
# the accessibility bus, the program walking through its steps by itself
# (LT_BENCH_STEPS: enter the main window, load 120 draws from the demo service
# on a free loopback port, 开始计划, show the 统计 page). Once a program says
# "steps done" its VmHWM is read from /proc and it is ended. Each program runs
# RUNS times (default 3), alternating; the medians are compared. Before the
# ratio it lists the mappings (/proc/PID/smaps) where the program holds the
# most beyond the bare window.
#
#   bench/app/peak_memory_bench.sh [BUILD_DIR]     (default build/release)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../../build/release}" && pwd)"
runs="${RUNS:-3}"
records=120

program="$build/src/app/ui/lottery-plan"
bare="$build/bench/app/bare_label_window"
service="$build/tools/demo-service/demo-service"
for f in "$program" "$bare" "$service"; do
  [ -x "$f" ] || { echo "missing $f (build the release preset first)" >&2; exit 2; }
done
for t in Xvfb dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher; do
  command -v "$t" >/dev/null || { echo "missing $t (bash scripts/setup.sh)" >&2; exit 2; }
done

# Everything below runs in a D-Bus session of its own; the bus daemons'
# chatter stays off the terminal (descriptor 3 carries the script's own
# standard error through).
if [ -z "${LT_PEAK_MEMORY_SESSION:-}" ]; then
  exec 3>&2
  LT_PEAK_MEMORY_SESSION=1 exec dbus-run-session -- "$0" "$build" 2>/dev/null
fi
exec 2>&3 3>&-

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The virtual display, on the first free display number.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

# The accessibility bus, with Qt's bridge always on.
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.1
done
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_QPA_PLATFORM=xcb
export QT_ACCESSIBILITY=1

# The demo service on a free loopback port.
port=""
for _ in $(seq 20); do
  candidate=$((20000 + RANDOM % 20000))
  "$service" --port "$candidate" --records "$records" >"$work/service.log" 2>&1 &
  service_pid=$!
  sleep 0.3
  if kill -0 "$service_pid" 2>/dev/null; then port=$candidate; pids+=("$service_pid"); break; fi
done
[ -n "$port" ] || { echo "the demo service found no free port" >&2; exit 1; }
url="http://127.0.0.1:$port"

# Runs one program until it says "steps done" and prints its VmHWM in KiB;
# its mappings are kept in $work/smaps.NAME (NAME: the program's file name).
measure() {
  local out="$work/out.$RANDOM"
  "$@" >"$out" 2>"$out.err" &
  local pid=$!
  for _ in $(seq 1200); do
    if grep -q "^steps done" "$out" 2>/dev/null; then break; fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if ! grep -q "^steps done" "$out" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
    echo "did not finish its steps: $*" >&2; cat "$out" "$out.err" >&2; return 1
  fi
  local hwm
  hwm="$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")"
  cp "/proc/$pid/smaps" "$work/smaps.$(basename "$1")"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$hwm"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

program_kib=()
bare_kib=()
for i in $(seq "$runs"); do
  rm -f "$work/bz.ini"
  program_kib+=("$(cd "$work" && LT_BENCH_STEPS=$records measure "$program" \
    --settings "$work/bz.ini" --draw-service "$url" \
    --main-server "$url/main/" --backup-server "$url/backup/")")
  bare_kib+=("$(measure "$bare")")
done

# Resident KiB by mapping (file, [heap], [anon] ...) of one smaps copy.
by_mapping() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {name = (NF >= 6 ? $6 : "[anon]"); sub("^/lib/", "/usr/lib/", name)}
       /^Rss:/ {rss[name] += $2}
       END {for (n in rss) print n, rss[n]}' "$1"
}

# Where the program's memory goes beyond the bare window's (the last run of
# each): the ten mappings with the largest difference.
echo "largest differences by mapping (KiB: program, bare window, difference):"
join -a1 -a2 -e 0 -o 0,1.2,2.2 \
  <(by_mapping "$work/smaps.$(basename "$program")" | sort) \
  <(by_mapping "$work/smaps.$(basename "$bare")" | sort) |
  awk '{printf "  %8d %8d %8d  %s\n", $2, $3, $2 - $3, $1}' | sort -k3,3nr | head -n 10

p="$(printf '%s\n' "${program_kib[@]}" | median)"
b="$(printf '%s\n' "${bare_kib[@]}" | median)"
echo "runs: $runs (program KiB: ${program_kib[*]}; bare window KiB: ${bare_kib[*]})"
awk -v p="$p" -v b="$b" 'BEGIN {
  printf "program peak memory (VmHWM) after its steps: %.1f MiB\n", p / 1024
  printf "bare Qt window peak memory (VmHWM): %.1f MiB\n", b / 1024
  printf "peak memory over a bare Qt window: %.2f\n", p / b
}'
