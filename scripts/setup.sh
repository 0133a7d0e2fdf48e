#!/usr/bin/env bash
# Installs every Debian package Quillet needs to build, test, benchmark and run. Idempotent.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  zlib1g-dev libdeflate-dev libsqlite3-dev libicu-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libspeechd-dev libgdk-pixbuf-2.0-dev librsvg2-common
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth dbus-x11 dbus-daemon libglib2.0-bin x11-utils webkit2gtk-driver xdotool imagemagick librsvg2-bin
  python3 python3-doc zip hyperfine sqlite3 time zim-tools
  speech-dispatcher speech-dispatcher-espeak-ng
  dpkg-dev libxml2-utils desktop-file-utils man-db lintian unicode-data
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
