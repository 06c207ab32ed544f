#!/usr/bin/env bash
# Runs the keystroke overlay benchmark on a private Xvfb with a compositor. Arguments go to the benchmark.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build --target bench_key_to_pixels >/dev/null
display=""
for n in $(seq 150 190); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid ${compositor_pid:-} 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY="$display" xcompmgr >/dev/null 2>&1 &
compositor_pid=$!
DISPLAY="$display" ./build/bench/render/bench_key_to_pixels "$@"
