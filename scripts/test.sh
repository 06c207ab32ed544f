#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test headless.
# Tests that need an X server get a private Xvfb (with a compositor) started here and stopped after.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DTAPPORA_WERROR=ON

# A private X server (Xvfb -noreset) with a compositor, stopped when this script ends.
source scripts/xvfb.sh
start_private_x 90 140 /tmp/tappora-xvfb.log

export DISPLAY="$xvfb_display"
export XDG_RUNTIME_DIR="$xvfb_runtime_dir"
cd build
ctest --output-on-failure --timeout 300 -j2 "$@"
