#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test headless.
# Tests that need an X server get a private Xvfb (with a compositor) started here and stopped after.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DTAPPORA_WERROR=ON

# A private X server: -noreset keeps layouts and monitor set-ups alive between clients.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1920x1080x24 -noreset -nolisten tcp >/tmp/tappora-xvfb.log 2>&1 &
xvfb_pid=$!
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${compositor_pid:-}" ] && kill "$compositor_pid" 2>/dev/null || true
  rm -rf "$runtime_dir"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY="$display" xcompmgr >/dev/null 2>&1 &
compositor_pid=$!

export DISPLAY="$display"
export XDG_RUNTIME_DIR="$runtime_dir"
cd build
ctest --output-on-failure --timeout 300 -j2 "$@"
