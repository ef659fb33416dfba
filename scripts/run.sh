#!/usr/bin/env bash
# Sets everything up, builds and starts the program with the bundled demo
# service on 127.0.0.1 (stopped again when the program ends). The program keeps
# its settings file bz.ini in the folder it is started from (run/ here).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
PORT=$(grep -E '^LT_DEMO_PORT:' build/release/CMakeCache.txt | cut -d= -f2)
build/release/tools/demo-service/demo-service --port "${PORT:-18080}" &
SERVICE=$!
trap 'kill $SERVICE 2>/dev/null || true' EXIT
mkdir -p run
cd run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program on a virtual X display (xvfb-run)." >&2
  xvfb-run -a -s "-screen 0 1280x800x24" ../build/release/src/app/ui/lottery-plan
else
  ../build/release/src/app/ui/lottery-plan
fi
