#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Tappora needs.
# Idempotent: packages already present are skipped, so a second run does nothing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang-format git
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6network6 qcoro-qt6-dev
  libsqlite3-dev nlohmann-json3-dev libsdl2-dev libpulse-dev libsndfile1-dev
  libx11-dev libxext-dev libxi-dev libxtst-dev libxdamage-dev libxfixes-dev libxkbcommon-dev libxkbcommon-x11-dev
  libxcb1-dev libxcb-shm0-dev libxcb-shape0-dev libxcb-xfixes0-dev
  # Wayland sessions: the input helper reads devices through libevdev
  libevdev-dev
  # Wayland sessions: our own connection to the compositor (protocol code from wayland-scanner)
  libwayland-dev libwayland-bin wayland-protocols
  # fonts
  fonts-inter fonts-material-design-icons-iconfont fonts-dejavu-core
  # desktop test and benchmark tools (sqlite3: another program holding the settings store)
  sqlite3 xvfb xdotool imagemagick xcompmgr x11-xserver-utils x11-utils x11-xkb-utils trayer openbox
  pulseaudio pulseaudio-utils
  # Wayland session tests: headless sway (run as a user the test makes), grim, a full-screen client
  sway grim weston
  # packaging and its checks
  dpkg-dev fakeroot file lintian appstream desktop-file-utils
  # the acceptance run: the accessibility bus and its Python bindings, images
  dbus at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pil
  # password field tests: a GTK form beside the Qt one (the accessibility bus comes from at-spi2-core),
  # a terminal at a password prompt and an ask-pass dialog
  libgtk-3-dev xterm ssh-askpass
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm fetches the Fluent icon font; machines that already ship Node.js bring their own npm.
if ! command -v npm >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends npm
fi
