#!/usr/bin/env bash
# Runs the sound latency benchmark against a private PulseAudio server with a null sink.
# Extra arguments go to the benchmark (e.g. --idle 60, --output sdl --period 128, --latency 240).
set -euo pipefail
cd "$(dirname "$0")/../.."
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
export XDG_RUNTIME_DIR="$runtime_dir"
pulseaudio --daemonize=no --exit-idle-time=-1 -n --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=t rate=48000" >/dev/null 2>&1 &
pa_pid=$!
trap 'kill "$pa_pid" 2>/dev/null || true; rm -rf "$runtime_dir"' EXIT
for _ in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
# The SDL device (--output sdl) goes through the same server.
SDL_AUDIODRIVER=pulseaudio ./build/bench/sound/bench_sound_latency --monitor t.monitor --server-pid "$pa_pid" "$@"
