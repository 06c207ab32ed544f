# Sourced by scripts that need a private X server with a compositor (bash, set -e).
#
# start_private_x FIRST LAST LOG [SCREEN] starts Xvfb (SCREEN: 1920x1080x24 unless given) on the first free display number in FIRST..LAST
# (-noreset keeps layouts and monitor set-ups alive between clients), waits until it accepts
# clients, starts xcompmgr (unless XVFB_COMPOSITOR=none: a desktop without one), makes a private
# runtime directory, and stops it all when the calling script exits. It sets xvfb_display and
# xvfb_runtime_dir.
start_private_x() {
  local first=$1 last=$2 log=$3 screen=${4:-1920x1080x24} n
  xvfb_display=""
  for n in $(seq "$first" "$last"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then xvfb_display=":$n"; break; fi
  done
  [ -n "$xvfb_display" ] || { echo "no free X display number" >&2; exit 1; }
  Xvfb "$xvfb_display" -screen 0 "$screen" -noreset -nolisten tcp >"$log" 2>&1 &
  xvfb_pid=$!
  xvfb_runtime_dir=$(mktemp -d)
  chmod 700 "$xvfb_runtime_dir"
  trap stop_private_x EXIT
  for _ in $(seq 1 100); do
    DISPLAY="$xvfb_display" xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  if [ "${XVFB_COMPOSITOR:-xcompmgr}" != none ]; then
    DISPLAY="$xvfb_display" xcompmgr >/dev/null 2>&1 &
    xvfb_compositor_pid=$!
  fi
}

stop_private_x() {
  [ -n "${xvfb_compositor_pid:-}" ] && kill "$xvfb_compositor_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$xvfb_runtime_dir"
}
