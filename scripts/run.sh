#!/bin/sh
# Installs what is missing, builds the program alone (no tests or benchmarks)
# and starts it. Arguments are handed to the program: scripts/run.sh photo.jpg
# Once built, start it again at once with: build/src/app/tarnvell
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/configure-options.sh
echo "Configuring build/ ..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $TARNVELL_CONFIGURE >/dev/null
echo "Building the program (the first build takes a few minutes; progress below) ..."
cmake --build build -j"$(nproc)" --target tarnvell
echo "Starting build/src/app/tarnvell"
exec build/src/app/tarnvell "$@"
