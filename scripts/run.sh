#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tappora on the current X11 desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec ./build/tappora
