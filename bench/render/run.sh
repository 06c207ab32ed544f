#!/usr/bin/env bash
# Runs the keystroke overlay benchmark on a private Xvfb with a compositor. Arguments go to the benchmark.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build --target bench_key_to_pixels >/dev/null
source scripts/xvfb.sh
start_private_x 150 190 /dev/null
DISPLAY="$xvfb_display" ./build/bench/render/bench_key_to_pixels "$@"
