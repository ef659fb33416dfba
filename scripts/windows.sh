#!/usr/bin/env bash
# The Windows build, on Debian 12 as root:
#  1. installs what it needs (the MinGW-w64 cross compiler, Wine, NSIS, ...);
#  2. builds the Windows toolchain once into a cache folder outside the
#     checkout (scripts/windows/toolchain.sh; about an hour the first time);
#  3. cross-builds the project into build/windows/ (the three programs at the
#     top, with the DLLs, plugins, translations and fonts beside them);
#  4. makes the installer and the zip (build/windows/package/);
#  5. runs the Windows tests under Wine (scripts/windows/tests.sh), compares
#     plan-cli.exe with the Linux plan-cli, starts the program under Wine
#     against the demo service, and installs with the installer under Wine.
# LT_WIN_SKIP_CHECKS=1 stops after step 4.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# What the Windows build needs beyond the Linux build's packages.
PKGS=(
  g++-mingw-w64-x86-64-posix wine wine64 nsis zip
  dpkg-dev tcl perl librsvg2-bin imagemagick
  xvfb xauth xdotool fonts-noto-cjk fonts-arphic-ukai qt6-translations-l10n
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

JOBS=${JOBS:-$(nproc)}
export JOBS
bash scripts/windows/toolchain.sh
source scripts/windows/common.sh
lt_win_locate_cache
export LT_WIN_PREFIX

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$JOBS"
bash scripts/windows/deploy.sh
bash scripts/windows/package.sh
if [ "${LT_WIN_SKIP_CHECKS:-0}" != 1 ]; then
  bash scripts/windows/tests.sh
  bash scripts/windows/smoke.sh
fi
echo "Windows build done: build/windows/ (programs), build/windows/package/ (installer and zip)"
