#!/bin/sh
# Pictures of every window on a virtual X server, for looking at:
#   main     the main window after start (the program itself)
#   folder   the main window in copy mode with the folder window open
#   preview  the main window with a preview and the information window
#   drag     the main window after an entry was dragged down the list
#   plan-clean, plan-conflicts, plan-filtered, plan-large, plan-notice
#            the plan window 実行予定 (a clean plan, conflicts with all entries
#            and with only the problems, 100,000 entries) and the notice before a run
#   thumbnails the thumbnail window サムネイル with the photos of ../shared/corpus/exif
# Saved as build/screenshot-<name>.png; with --docs also copied to docs/.
# Usage: scripts/screenshot.sh [--docs] [main|folder|preview|drag ...] (all by default)
# Needs xvfb and imagemagick (scripts/setup.sh installs them); builds first if needed.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
docs=false
if [ "${1:-}" = "--docs" ]; then docs=true; shift; fi
shots=${*:-main folder preview drag}

[ -x "$build/src/app/tarnvell" ] || cmake --build "$build" -j"$(nproc)" --target tarnvell
case " $shots " in
  *" folder "*|*" preview "*|*" drag "*|*" plan-"*|*" thumbnails "*)
    [ -x "$build/tests/tarnvell_ui_tests" ] || cmake --build "$build" -j"$(nproc)" --target tarnvell_ui_tests ;;
esac

# The first free display from :99 up, so that other virtual servers are left alone.
DISPLAY_NUMBER=${DISPLAY_NUMBER:-99}
while [ -e "/tmp/.X$DISPLAY_NUMBER-lock" ] || [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ]; do
  DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
export DISPLAY=":$DISPLAY_NUMBER"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -br -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

i=0
until xdpyinfo >/dev/null 2>&1 || xwininfo -root >/dev/null 2>&1; do
  i=$((i + 1)); [ "$i" -gt 50 ] && { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done

export LC_ALL=${SCREENSHOT_LOCALE:-C.UTF-8}
export QT_QPA_PLATFORM=xcb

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
