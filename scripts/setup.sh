#!/bin/sh
# Installs every Debian package Tarnvell needs to build, test and run.
# Idempotent and non-interactive; run as root or with sudo available.
set -eu

PACKAGES="
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg62-turbo-dev libwmf-dev libpng-dev libexpat1-dev
  fonts-ipafont-gothic fonts-urw-base35
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth imagemagick
  fusefat exfat-fuse dosfstools exfatprogs util-linux
"

missing=""
for pkg in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $pkg"
  fi
done

if [ -n "$missing" ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing:$missing"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
