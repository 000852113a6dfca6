#!/bin/sh
# Configures and builds Tarnvell in build/ (Release with debug info). Warnings
# stay warnings here; extra CMake options may follow (scripts/test.sh passes
# -DTARNVELL_WERROR=ON).
set -eu
cd "$(dirname "$0")/.."
. scripts/configure-options.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNVELL_WERROR=OFF $TARNVELL_CONFIGURE "$@" >/dev/null
cmake --build build -j"$(nproc)"
