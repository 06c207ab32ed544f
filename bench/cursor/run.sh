#!/usr/bin/env bash
# Runs the cursor overlay benchmark on a private Xvfb with a compositor. Extra arguments go to
# the benchmark (e.g. --seconds 10).
set -euo pipefail
cd "$(dirname "$0")/../.."
display=""
for n in $(seq 150 190); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
cleanup() {
  [ -n "${compositor_pid:-}" ] && kill "$compositor_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$runtime_dir"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY="$display" xcompmgr >/dev/null 2>&1 &
compositor_pid=$!
DISPLAY="$display" XDG_RUNTIME_DIR="$runtime_dir" build/bench/cursor/bench_cursor_overlay "$@"
