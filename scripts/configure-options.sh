# Sourced by the build scripts: the generator and compiler launcher a new build
# folder gets. Ninja when installed (a build folder keeps the generator it was
# made with), and ccache when installed, so a rebuild compiles only what changed
# since any earlier build of the same sources.
TARNVELL_CONFIGURE=""
if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null 2>&1; then
  TARNVELL_CONFIGURE="-G Ninja"
fi
if command -v ccache >/dev/null 2>&1; then
  TARNVELL_CONFIGURE="$TARNVELL_CONFIGURE -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
