#!/usr/bin/env bash
# Installs every Debian package the project needs. Quick when all is present.
set -euo pipefail
# libgl-dev: Qt Gui's CMake package looks for the OpenGL headers, though the
# program draws nothing with OpenGL. dbus, at-spi2-core: the session and
# accessibility buses the peak-memory benchmark runs the program on; with
# python3-pyatspi also the screen-reader check (tools/screen-reader).
# qt6-base-private-dev: a widget test switches the accessibility layer on.
PKGS=(
  build-essential cmake ninja-build clang libclang-rt-14-dev pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev qt6-translations-l10n
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libmuparser-dev nlohmann-json3-dev libsqlite3-dev
  fonts-noto-cjk fonts-arphic-ukai
  xvfb xauth xdotool imagemagick openssl
  dbus at-spi2-core python3-pyatspi
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
