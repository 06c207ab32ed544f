#!/usr/bin/env bash
# Builds Tappora and takes the README's pictures from a real run on a private desktop
# (Xvfb, openbox, xcompmgr, trayer): docs/images/*.png. Run it again whenever the look changes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
/usr/bin/python3 scripts/screenshots.py "$(command -v cmake)" build docs/images
