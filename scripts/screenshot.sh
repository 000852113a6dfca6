#!/bin/sh
# Pictures of every window on a virtual X server, for looking at:
#   main     the main window after start (the program itself)
#   folder   the main window in copy mode with the folder window open
#   preview  the main window with a preview and the information window
#   drag     the main window after an entry was dragged down the list
#   sort     the main window with files in date order and the ソート menu open
#   windows  the main, plan, information and help windows open at once
#   plan-clean, plan-conflicts, plan-filtered, plan-large, plan-notice
#            the plan window 実行予定 (a clean plan, conflicts with all entries
#            and with only the problems, 100,000 entries) and the notice before a run
#   thumbnails the thumbnail window サムネイル with the photos of ../shared/corpus/exif
# Saved as build/screenshot-<name>.png; with --docs also copied to docs/.
# Usage: scripts/screenshot.sh [--docs] [main|folder|preview|drag|sort|windows ...]
#        (main folder preview drag sort by default)
# The session the windows are drawn in, from the environment:
#   SCREENSHOT_THEME=dark   a dark desktop palette, as qt6ct's "darker" scheme gives it
#   QT_SCALE_FACTOR=2       a screen scaled to 200 % (the virtual screen doubles)
#   SCREENSHOT_WAYLAND=1    a headless weston compositor instead of Xvfb
#                           (scripts/setup.sh --wayland installs it)
# Needs xvfb and imagemagick (scripts/setup.sh installs them); builds first if needed.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
docs=false
if [ "${1:-}" = "--docs" ]; then docs=true; shift; fi
shots=${*:-main folder preview drag sort}

[ -x "$build/src/app/tarnvell" ] || cmake --build "$build" -j"$(nproc)" --target tarnvell
case " $shots " in
  *" folder "*|*" preview "*|*" drag "*|*" sort "*|*" windows "*|*" plan-"*|*" thumbnails "*)
    [ -x "$build/tests/tarnvell_ui_tests" ] || cmake --build "$build" -j"$(nproc)" --target tarnvell_ui_tests ;;
esac

scale=${QT_SCALE_FACTOR:-1}
width=$((1280 * scale)); height=$((900 * scale))
if [ "${SCREENSHOT_THEME:-}" = "dark" ]; then
  # qt6ct's own dark scheme, as a user of a dark desktop sets it.
  export XDG_CONFIG_HOME="$(mktemp -d)"
  mkdir -p "$XDG_CONFIG_HOME/qt6ct"
  printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' \
    > "$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
  export QT_QPA_PLATFORMTHEME=qt6ct
fi

server_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

if [ -n "${SCREENSHOT_WAYLAND:-}" ]; then
  # A headless weston drawing with pixman, so that its screenshooter sees the windows.
  export XDG_RUNTIME_DIR="$(mktemp -d)"
  chmod 700 "$XDG_RUNTIME_DIR"
  weston --backend=headless-backend.so --use-pixman --width="$width" --height="$height" \
    --socket=wayland-shots --debug --idle-time=0 >/dev/null 2>&1 &
  server_pid=$!
  i=0
  until [ -S "$XDG_RUNTIME_DIR/wayland-shots" ]; do
    i=$((i + 1)); [ "$i" -gt 100 ] && { echo "weston did not start" >&2; exit 1; }
    sleep 0.1
  done
  # A full path: the test drivers run with a runtime folder of their own.
  export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/wayland-shots"
  unset DISPLAY
  export QT_QPA_PLATFORM=wayland
else
  # The first free display from :99 up, so that other virtual servers are left alone.
  DISPLAY_NUMBER=${DISPLAY_NUMBER:-99}
  while [ -e "/tmp/.X$DISPLAY_NUMBER-lock" ] || [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ]; do
    DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
  done
  export DISPLAY=":$DISPLAY_NUMBER"
  Xvfb "$DISPLAY" -screen 0 "${width}x${height}x24" -br -nolisten tcp >/dev/null 2>&1 &
  server_pid=$!
  i=0
  until xdpyinfo >/dev/null 2>&1 || xwininfo -root >/dev/null 2>&1; do
    i=$((i + 1)); [ "$i" -gt 50 ] && { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  export QT_QPA_PLATFORM=xcb
fi

export LC_ALL=${SCREENSHOT_LOCALE:-C.UTF-8}

# The program's own main window. No window manager runs here, so the window has
# no frame: the screen is cropped to the window's own rectangle.
shoot_main() {
  "$build/src/app/tarnvell" &
  app_pid=$!
  i=0
  until xwininfo -root -tree 2>/dev/null | grep -q 'Tarnvell.exe'; do
    i=$((i + 1)); [ "$i" -gt 100 ] && { echo "the main window did not appear" >&2; exit 1; }
    sleep 0.1
  done
  sleep 1
  geometry=$(xwininfo -root -tree | grep 'Tarnvell.exe' | head -1 | grep -o '[0-9]*x[0-9]*+[-0-9]*+[-0-9]*' | tail -1)
  import -window root -crop "$geometry" +repage "$1"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# The other windows through the drivers among the ui tests, which set them up
# with files of their own and save the screen; the picture is then trimmed to
# what was drawn.
shoot_driver() {
  TARNVELL_SCREENSHOT="$2" "$build/tests/tarnvell_ui_tests" --gtest_also_run_disabled_tests \
    --gtest_filter="$1" >/dev/null
  mogrify -trim +repage "$2"
}

for shot in $shots; do
  out="$build/screenshot-$shot.png"
  case "$shot" in
    main) shoot_main "$out" ;;
    folder) shoot_driver '*FolderScreenshot*' "$out" ;;
    preview) shoot_driver '*PreviewScreenshot*' "$out" ;;
    drag) shoot_driver '*ReorderScreenshot*' "$out" ;;
    sort) shoot_driver '*ThemeScreenshot*SortMenu*' "$out" ;;
    windows) shoot_driver '*ThemeScreenshot*MainPlanInformationAndHelp*' "$out" ;;
    thumbnails) shoot_driver '*ThumbnailScreenshot*' "$out" ;;
    plan-*) export TARNVELL_PLAN_SHOT="${shot#plan-}"; shoot_driver '*PlanScreenshot*' "$out" ;;
    *) echo "unknown picture: $shot" >&2; exit 2 ;;
  esac
  if $docs; then
    mkdir -p docs
    cp "$out" "docs/screenshot-$shot.png"
  fi
  echo "saved $out"
done
