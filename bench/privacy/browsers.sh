#!/usr/bin/env bash
# Installs Chromium and Firefox ESR from Debian when missing (they are heavy, so the tests leave them
# out), builds the benchmark and runs it: see bench/README.md, "Browsers and the accessibility switch".
set -euo pipefail
cd "$(dirname "$0")/../.."
missing=()
for package in chromium firefox-esr xdotool; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
bash scripts/build.sh
cmake --build build --target bench_browser_privacy password_form
build/bench/privacy/bench_browser_privacy "$@"
