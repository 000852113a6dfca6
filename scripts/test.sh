#!/bin/sh
# Installs what is missing, builds with warnings as errors, and runs every test headless.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh -DTARNVELL_WERROR=ON
export QT_QPA_PLATFORM=offscreen
# Every test case is an entry of its own; they run in parallel, two per core
# (many wait on the disk or on a child process).
ctest --test-dir build --output-on-failure -j"$(( $(nproc) * 2 ))"
