#!/bin/sh
# Starts Tarnvell on a virtual X server, waits for its main window and saves a
# picture of it: build/screenshot-main.png, copied to docs/screenshot-main.png.
# Needs xvfb and imagemagick (scripts/setup.sh installs them); builds first if needed.
set -eu
cd "$(dirname "$0")/.."
[ -x build/src/app/tarnvell ] || scripts/build.sh
out=build/screenshot-main.png

# The first free display from :99 up, so that other virtual servers are left alone.
DISPLAY_NUMBER=${DISPLAY_NUMBER:-99}
while [ -e "/tmp/.X$DISPLAY_NUMBER-lock" ] || [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ]; do
  DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
export DISPLAY=":$DISPLAY_NUMBER"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

# Wait for the X server.
i=0
until xdpyinfo >/dev/null 2>&1 || xwininfo -root >/dev/null 2>&1; do
  i=$((i + 1)); [ "$i" -gt 50 ] && { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done

LC_ALL=${SCREENSHOT_LOCALE:-C.UTF-8} QT_QPA_PLATFORM=xcb build/src/app/tarnvell &
app_pid=$!

# Wait for the main window (its caption names the mode).
i=0
until xwininfo -root -tree 2>/dev/null | grep -q 'Tarnvell.exe'; do
  i=$((i + 1)); [ "$i" -gt 100 ] && { echo "the main window did not appear" >&2; exit 1; }
  sleep 0.1
done
sleep 1

# No window manager runs here, so the window has no frame: crop the screen to
# the window's own rectangle.
geometry=$(xwininfo -root -tree | grep 'Tarnvell.exe' | head -1 | grep -o '[0-9]*x[0-9]*+[-0-9]*+[-0-9]*' | tail -1)
import -window root -crop "$geometry" +repage "$out"
mkdir -p docs
cp "$out" docs/screenshot-main.png
echo "saved $out and docs/screenshot-main.png ($geometry)"
