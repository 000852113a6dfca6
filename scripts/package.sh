#!/bin/sh
# Builds the program with Debian's default hardening flags and makes the Debian
# package build/tarnvell_<version>_<arch>.deb, then checks it with lintian.
# Install it with: sudo apt install ./build/tarnvell_*.deb
#
# The package is reproducible: it is built in a fresh folder (build/package) from
# the sources alone, and every file in it carries the release's time from
# data/changelog (the packaging configuration in cmake/Install.cmake sets it,
# so a plain `cpack` in a build folder gives the same bytes too; a
# SOURCE_DATE_EPOCH set by the caller wins), so two runs give the same bytes.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --packaging

# Debian's default flags with every hardening feature (fortify, stack
# protector, relro and bind-now, PIE); the preprocessor's flags go with the
# compiler's, as CMake reads no CPPFLAGS.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
# No locale or time zone of the machine reaches the package.
export LC_ALL=C.UTF-8 TZ=UTC

out=build/package
rm -rf "$out"
launcher=""
if command -v ccache >/dev/null 2>&1; then launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
# Build type None: the flags above alone, as Debian's own packages build.
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=None -DTARNVELL_TESTS=OFF -DTARNVELL_BENCH=OFF \
  $launcher >/dev/null
cmake --build "$out" -j"$(nproc)" --target tarnvell
(cd "$out" && cpack -G DEB >/dev/null)
deb=$(ls "$out"/tarnvell_*.deb)
mkdir -p build
cp "$deb" build/
deb="build/$(basename "$deb")"
echo "Package: $deb"
sha256sum "$deb"
lintian --fail-on error,warning "$deb"
