#!/bin/sh
# Installs what is missing, builds with warnings as errors, and runs every test headless.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh -DTARNVELL_WERROR=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure
