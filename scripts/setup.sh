#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Notara need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libfontconfig-dev
  libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev
  librtmidi-dev libfluidsynth-dev timgm6mb-soundfont libudev-dev libsndfile1-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-noto-core
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick jackd2 hyperfine
  clang libclang-rt-14-dev cppcheck clang-tidy
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
