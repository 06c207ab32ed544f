#!/usr/bin/env bash
# Tappora beside screenkey and bucklespring in one run: installs the peers when missing, starts one
# Xvfb (1280 × 720) with xcompmgr and one PulseAudio null sink, and runs bench_compare, which
# prints one table. `--no-compositor` first runs the X server without xcompmgr, as on a desktop
# without a compositing manager. Other arguments go to bench_compare (e.g. --idle 30 --long-idle 60;
# --terminal on keeps a terminal focused while keys are pressed, so that the privacy check at each
# key looks into it).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "${1:-}" = --no-compositor ]; then
  export XVFB_COMPOSITOR=none
  shift
fi

missing=()
command -v screenkey >/dev/null 2>&1 || missing+=(screenkey)
[ -x /usr/games/buckle ] || missing+=(bucklespring)
command -v xterm >/dev/null 2>&1 || missing+=(xterm)
command -v xdotool >/dev/null 2>&1 || missing+=(xdotool)
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi
cmake --build build --target bench_compare bench_floor_client tappora >/dev/null

source scripts/xvfb.sh
start_private_x 200 240 /dev/null 1280x720x24
export DISPLAY="$xvfb_display"
export XDG_RUNTIME_DIR="$xvfb_runtime_dir"

pulse_dir=$(mktemp -d)
chmod 700 "$pulse_dir"
XDG_RUNTIME_DIR="$pulse_dir" HOME="$pulse_dir" pulseaudio --daemonize=no --exit-idle-time=-1 -n \
  --use-pid-file=no --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=t rate=48000" >/dev/null 2>&1 &
pa_pid=$!
export PULSE_SERVER="unix:$pulse_dir/pulse/native"
trap 'kill "$pa_pid" 2>/dev/null || true; rm -rf "$pulse_dir"; stop_private_x' EXIT
for _ in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink t

echo "load before: $(uptime)"
./build/bench/compare/bench_compare --tappora build/tappora --floor build/bench/compare/bench_floor_client \
  --x-pid "$xvfb_pid" --server-pid "$pa_pid" --monitor t.monitor "$@"
echo "load after: $(uptime)"
