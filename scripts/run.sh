#!/bin/sh
# Installs what is missing, builds the program alone (no tests or benchmarks)
# and starts it. Arguments are handed to the program: scripts/run.sh photo.jpg
# Once built, start it again at once with: build/src/app/tarnvell
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
launcher=""
if command -v ccache >/dev/null 2>&1; then launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
echo "Configuring build/ ..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher >/dev/null
echo "Building the program (the first build takes a few minutes; progress below) ..."
cmake --build build -j"$(nproc)" --target tarnvell
echo "Starting build/src/app/tarnvell"
exec build/src/app/tarnvell "$@"
