#!/bin/sh
# Installs every Debian package Tarnvell needs to build, test and run; with
# --packaging also what making and checking the Debian package needs, with
# --wayland also the compositor the Wayland pictures of scripts/screenshot.sh use.
# Idempotent and non-interactive; run as root or with sudo available.
set -eu

# libfuse3-dev builds the tests' fault-injecting file system. openssh-server
# and sshfs give the tests a network volume over the loopback (the tests start
# their own sshd on a private port with a private key; the system's sshd is
# neither configured nor started). sshfs brings fuse3, which takes the place of
# the fuse package: fusefat and exfat-fuse still mount as root (as the tests
# run) by themselves, and fuse3 keeps a fusermount for unmounting.

PACKAGES="
  build-essential cmake pkg-config ninja-build mold
  qt6-base-dev qt6-base-dev-tools libgl-dev libqt6sql6-sqlite
  libjpeg62-turbo-dev libwmf-dev libexif-dev libheif-dev libpng-dev libexpat1-dev
  libraw-dev zlib1g-dev qt6-image-formats-plugins
  libfontconfig-dev
  fonts-ipafont-gothic fonts-urw-base35
  fonts-liberation2 fonts-ipafont-mincho fonts-droid-fallback fonts-dejavu-core
  libgtest-dev
  xvfb x11-utils imagemagick
  qt6-translations-l10n
  qt6-wayland
  desktop-file-utils appstream
  fusefat exfat-fuse dosfstools exfatprogs util-linux
  libfuse3-dev
  openssh-server sshfs
"
if [ "${1:-}" = "--packaging" ]; then
  PACKAGES="$PACKAGES dpkg-dev fakeroot file lintian"
fi
# The Wayland pictures of scripts/screenshot.sh: a headless compositor.
if [ "${1:-}" = "--wayland" ]; then
  PACKAGES="$PACKAGES weston"
fi

missing=""
for pkg in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $pkg"
  fi
done

if [ -z "$missing" ]; then
  echo "All Debian packages Tarnvell needs are installed."
else
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing the missing Debian packages:$missing"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
