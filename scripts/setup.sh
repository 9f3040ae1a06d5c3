#!/usr/bin/env bash
# Installs the Debian packages Notara needs: what building and running it
# take, or with "test" also the test and analysis tools.
#
#   scripts/setup.sh          build and run (scripts/run.sh)
#   scripts/setup.sh test     also test (scripts/test.sh)
#
# Safe to run again: it only calls apt-get when something is missing. Runs as
# root, or through sudo for anybody else.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libfontconfig-dev
  libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  librtmidi-dev libfluidsynth-dev timgm6mb-soundfont libudev-dev
  fonts-wqy-microhei
)
if [[ ${1:-} == test ]]; then
  packages+=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev libsndfile1-dev libxtst-dev
    fonts-noto-core
    xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick jackd2 hyperfine
    pulseaudio pulseaudio-utils
    clang libclang-rt-14-dev lld cppcheck clang-tidy
    desktop-file-utils appstream dpkg-dev file sqlite3
    python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus-daemon dbus-bin
  )
elif [[ -n ${1:-} ]]; then
  echo "usage: scripts/setup.sh [test]" >&2
  exit 2
fi

# One query for all: installed packages print "name ok".
mapfile -t installed < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null |
  awk '$2 == "installed" { print $1 }')
missing=()
for p in "${packages[@]}"; do
  [[ " ${installed[*]} " == *" $p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# env carries DEBIAN_FRONTEND past sudo, which drops the caller's environment.
if [ "$(id -u)" -eq 0 ]; then
  as_root=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
  cat >&2 <<MSG
setup.sh: these Debian packages are missing:
  ${missing[*]}
Installing them needs root, and sudo is not installed. Either run this script
as root, or have an administrator run:
  apt-get update && apt-get install --no-install-recommends ${missing[*]}
then run it again.
MSG
  exit 1
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
