#!/bin/sh
# Builds the program and makes the Debian package build/tarnvell_<version>_<arch>.deb,
# then checks it with lintian. Install it with: sudo apt install ./build/tarnvell_*.deb
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --packaging
launcher=""
if command -v ccache >/dev/null 2>&1; then launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher >/dev/null
cmake --build build -j"$(nproc)" --target tarnvell tarnvell_install_data
(cd build && cpack -G DEB)
deb=$(ls -t build/tarnvell_*.deb | head -n 1)
echo "Package: $deb"
lintian --fail-on error "$deb"
