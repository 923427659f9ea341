#!/usr/bin/env bash
# Installs the Debian packages that building and testing Vyn-dialogs need,
# only those that are missing. Run as root (or through sudo).
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang-format
  libgtkmm-3.0-dev libx11-dev libgtest-dev
  xvfb xauth xdotool x11-utils imagemagick dbus dbus-x11
  at-spi2-core libatk-adaptor python3 python3-pyatspi python3-pytest
  hyperfine time fonts-dejavu-core
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  echo "setup: every package is installed"
  exit 0
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
