#!/usr/bin/env bash
# Runs the cursor overlay benchmark on a private Xvfb with a compositor. Extra arguments go to
# the benchmark (e.g. --seconds 10).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/xvfb.sh
start_private_x 150 190 /dev/null
DISPLAY="$xvfb_display" XDG_RUNTIME_DIR="$xvfb_runtime_dir" build/bench/cursor/bench_cursor_overlay "$@"
