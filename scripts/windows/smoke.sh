#!/usr/bin/env bash
# The real Windows program under Wine on a virtual X display, against the
# Linux demo service, with the Linux fonts hidden from Wine (so the Chinese
# texts show only if the program loads its own fonts/):
#  1. lottery-plan.exe starts in an empty folder with an archive file, its
#     welcome window gets the announcement, 进入软件 is clicked, and the main
#     window loads the service's draws: asserted by the welcome window being
#     gone, the main window being there (by title), bz.ini written in the
#     working folder and the draws stored in the archive (read with SQLite);
#     a screenshot is kept in build/windows/smoke/main-window.png;
#  2. the installer installs silently (/S) for the user, and its Start-menu
#     entry starts the program in %LOCALAPPDATA%\lottery-plan, where bz.ini
#     then is; the uninstaller removes the program again.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
source "$REPO/scripts/windows/wine_env.sh"
export LC_ALL=C.UTF-8
# The program on Wine's own display driver, not the tests' offscreen one.
unset QT_QPA_PLATFORM QT_QPA_FONTDIR
DIR="$LT_WIN_OUT/smoke"
rm -rf "$DIR" && mkdir -p "$DIR/run"

SERVICE_BIN="$REPO/build/release/tools/demo-service/demo-service"
if [ ! -x "$SERVICE_BIN" ]; then
  (cd "$REPO" && cmake --preset release >/dev/null && cmake --build build/release --target demo-service -j "${JOBS:-2}" >/dev/null)
fi

pids=()
cleanup() {
  lt_wine_stop
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# A free X display and a free port.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$SERVICE_BIN" --port "$PORT" > "$DIR/demo-service.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break; sleep 0.1; done

# No Linux fonts for Wine: only Wine's own and what the program loads.
printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig></fontconfig>\n' > "$DIR/fonts.conf"
export FONTCONFIG_FILE="$DIR/fonts.conf"
lt_wine_start

fail() { echo "Windows smoke test failed: $*" >&2; import -window root "$DIR/failure.png" 2>/dev/null || true; exit 1; }
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1; shift
  local i
  for i in $(seq 1 $((seconds * 4))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.25; done
  return 1
}
window_named() { xdotool search --name "$1" | head -n 1 | grep -q .; }
archived_draws() {
  python3 - "$1" <<'PY'
import sqlite3, sys
try:
    db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
    count = db.execute("select count(*) from draws").fetchone()[0]
except sqlite3.Error:
    count = 0
print(count)
sys.exit(0 if count > 0 else 1)
PY
}
# Clicks 进入软件 of the welcome window: its client area is 529 x 323 and the
# button's centre at (376, 288) in it; Wine draws the frame itself, so the
# client's origin follows from the window's size.
click_enter() {
  local id=$1 width height border caption
  eval "$(xdotool getwindowgeometry --shell "$id")"
  width=$WIDTH; height=$HEIGHT
  border=$(( (width - 529) / 2 ))
  caption=$(( height - 323 - border ))
  xdotool mousemove --window "$id" $((border + 376)) $((caption + 288)) click 1
}

service="http://127.0.0.1:$PORT"
(cd "$DIR/run" && wine "$LT_WIN_OUT/lottery-plan.exe" --draw-service "$service" \
   --main-server "$service/main/" --backup-server "$service/backup/" \
   --archive draws.db > "$DIR/program.log" 2>&1) &
program=$!
pids+=($program)

wait_for 60 window_named '^欢迎使用$' || fail "no welcome window"
welcome=$(xdotool search --name '^欢迎使用$' | head -n 1)
sleep 3  # the announcement arrives and 进入软件 is enabled
for _ in 1 2 3 4 5; do
  click_enter "$welcome"
  wait_for 4 bash -c '! xdotool search --name "^欢迎使用\$" | grep -q .' && break
done
xdotool search --name '^欢迎使用$' | grep -q . && fail "the welcome window stays after 进入软件"
# The main window's title carries the version after the name.
window_named '^岚栖数字彩计划软件 ' || fail "no main window"
wait_for 60 archived_draws "$DIR/run/draws.db" || fail "no draws reached the archive"
[ -f "$DIR/run/bz.ini" ] || fail "no bz.ini in the working folder"
sleep 2
import -window root "$DIR/main-window.png"
echo "Windows program under Wine: main window with $(archived_draws "$DIR/run/draws.db") draws archived, bz.ini written; screenshot $DIR/main-window.png"
xdotool search --name '^岚栖数字彩计划软件 ' | head -n 1 | xargs -r xdotool windowclose 2>/dev/null || true
wine taskkill /f /im lottery-plan.exe >/dev/null 2>&1 || true
wait "$program" 2>/dev/null || true

# The installer, silently, then the Start-menu entry.
SETUP=$(ls "$LT_WIN_OUT"/package/*-setup.exe | head -n 1)
wine "$SETUP" /S
localappdata=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
appdata_unix=$(winepath -u "$localappdata" 2>/dev/null)
programs_unix=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")/Microsoft/Windows/Start\ Menu/Programs
[ -f "$appdata_unix/Programs/lottery-plan/lottery-plan.exe" ] || fail "the installer did not install into %LOCALAPPDATA%\\Programs\\lottery-plan"
[ -d "$appdata_unix/lottery-plan" ] || fail "the installer did not create %LOCALAPPDATA%\\lottery-plan"
[ -f "$programs_unix/lottery-plan/lottery-plan.lnk" ] || fail "no Start-menu entry"
rm -f "$appdata_unix/lottery-plan/bz.ini"
(wine start /unix "$programs_unix/lottery-plan/lottery-plan.lnk" > "$DIR/installed.log" 2>&1) &
wait_for 60 test -f "$appdata_unix/lottery-plan/bz.ini" || fail "the Start-menu entry did not start the program in %LOCALAPPDATA%\\lottery-plan"
echo "Installed under Wine: the Start-menu entry starts the program in %LOCALAPPDATA%\\lottery-plan (bz.ini there)"
wine taskkill /f /im lottery-plan.exe >/dev/null 2>&1 || true
wine "$appdata_unix/Programs/lottery-plan/uninstall.exe" /S
wait_for 30 bash -c "[ ! -e '$appdata_unix/Programs/lottery-plan/lottery-plan.exe' ]" || fail "the uninstaller left the program"
echo "Uninstalled under Wine: the program's files are gone, %LOCALAPPDATA%\\lottery-plan kept"
