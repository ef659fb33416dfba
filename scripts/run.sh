#!/usr/bin/env bash
# Sets everything up, builds the program and the bundled demo service, starts
# the service on 127.0.0.1, waits until it answers and starts the program (the
# service is stopped again when the program ends). The program keeps its
# settings file bz.ini in the folder it is started from (run/ here).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target lottery-plan demo-service
PORT=$(grep -E '^LT_DEMO_PORT:' build/release/CMakeCache.txt | cut -d= -f2)
PORT=${PORT:-18080}

# Something already listening on the port would answer instead of the demo
# service (or make it fail to start): say so rather than show no draws.
if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
  echo "Port $PORT on 127.0.0.1 is already in use, so the demo service cannot start." >&2
  echo "Stop the program listening there, or configure another port:" >&2
  echo "  cmake --preset release -DLT_DEMO_PORT=<free port>" >&2
  exit 1
fi

build/release/tools/demo-service/demo-service --port "$PORT" &
SERVICE=$!
trap 'kill $SERVICE 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  if ! kill -0 "$SERVICE" 2>/dev/null; then
    echo "The demo service did not start (see its message above)." >&2
    exit 1
  fi
  (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
  sleep 0.1
done
if ! (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
  echo "The demo service does not answer on 127.0.0.1:$PORT." >&2
  exit 1
fi

mkdir -p run
cd run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program on a virtual X display (xvfb-run)." >&2
  xvfb-run -a -s "-screen 0 1280x800x24" ../build/release/src/app/ui/lottery-plan
else
  ../build/release/src/app/ui/lottery-plan
fi
