#!/bin/sh
# Checks the Debian package as a new user gets it: in a fresh minimal Debian 12
# (debootstrap --variant=minbase) it installs build/tarnvell_*.deb with
# --no-install-recommends, checks that everything the program needs came with
# it, starts the program under Xvfb with three files, checks that it wrote
# nothing on stderr, renames the files with the execute button, takes the run
# back with undo (Ctrl+Z), and at last purges the package and checks that
# nothing of it is left. Needs root, debootstrap and the network; takes a few
# minutes. Not part of the tests.
#
#   sudo scripts/chroot-check.sh [package.deb]
set -eu
cd "$(dirname "$0")/.."
deb=${1:-$(ls -t build/tarnvell_*.deb 2>/dev/null | head -n 1)}
[ -n "$deb" ] && [ -f "$deb" ] || { echo "no package: run scripts/package.sh first" >&2; exit 1; }
mirror=${MIRROR:-http://deb.debian.org/debian}
root=$(mktemp -d /var/tmp/tarnvell-chroot.XXXXXX)
chmod 755 "$root" # the chroot's "/" must be open to its users
command -v debootstrap >/dev/null || { echo "debootstrap is not installed" >&2; exit 1; }

cleanup() {
  for m in dev/pts dev proc sys; do umount "$root/$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$root"
}
trap 'status=$?; cleanup; exit $status' EXIT
step() { printf '\n== %s\n' "$*"; }
fail() { printf 'FAILED: %s\n' "$*"; exit 1; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }

step "debootstrap --variant=minbase bookworm"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 \
  || { tail -n 20 "$root.debootstrap.log"; fail "debootstrap"; }
rm -f "$root.debootstrap.log"
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
pkg="/tmp/$(basename "$deb")"

step "apt install --no-install-recommends $pkg"
in_root apt-get update -qq
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -q --no-install-recommends "$pkg" \
  | grep -E '^(Setting up tarnvell|[0-9]+ upgraded)' || fail "install"

step "what the program needs came with the package"
in_root sh -c 'ldd /usr/bin/tarnvell | grep "not found"' && fail "libraries missing"
in_root sh -c 'ls /usr/lib/*/qt6/plugins/sqldrivers/libqsqlite.so' || fail "SQLite driver"
in_root sh -c 'ls /usr/share/qt6/translations/qtbase_ja.qm' || fail "Qt's Japanese texts"
in_root ls /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf || fail "IPA font"
in_root ls /usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Bold.otf || fail "URW fonts"
in_root sh -c 'ls /usr/share/man/man1/tarnvell.1.gz /usr/share/man/ja/man1/tarnvell.1.gz'
echo "all there"

step "harness only (not the package's): Xvfb and xdotool"
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -qq --no-install-recommends xvfb xdotool \
  >/dev/null || fail "harness"

step "start under Xvfb with three files, rename them, undo"
cat >"$root/tmp/run.sh" <<'EOF'
set -eu
useradd -m tester
su tester -s /bin/sh -c '
  set -eu
  export HOME=/home/tester DISPLAY=:5 LANG=C.UTF-8
  export XDG_RUNTIME_DIR=$(mktemp -d)
  mkdir -p ~/photos && cd ~/photos
  for n in 1 2 3; do printf "photo %s" $n > "trip$n.jpg"; done
  Xvfb :5 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 2
  tarnvell trip1.jpg trip2.jpg trip3.jpg 2>/tmp/stderr.txt &
  app=$!
  for i in $(seq 1 60); do
    win=$(xdotool search --name "Tarnvell.exe" 2>/dev/null | head -n 1) && [ -n "$win" ] && break
    sleep 1
  done
  [ -n "$win" ] || { echo "no window"; exit 1; }
  sleep 3
  echo "window: $(xdotool getwindowname $win)"
  echo "before: $(ls)"
  # The execute button (276,48 103x33 below the menu bar), then OK in the box.
  xdotool mousemove --window $win 326 90 click 1
  sleep 2
  xdotool key Return
  for i in $(seq 1 20); do [ -e trip1.jpg ] || break; sleep 1; done
  echo "after the run: $(ls)"
  [ ! -e trip1.jpg ] || { echo "nothing renamed"; exit 1; }
  xdotool windowfocus --sync $win key ctrl+z
  sleep 2
  [ -e trip1.jpg ] || xdotool key Return
  for i in $(seq 1 20); do [ -e trip1.jpg ] && break; sleep 1; done
  echo "after undo: $(ls)"
  [ -e trip1.jpg ] && [ -e trip2.jpg ] && [ -e trip3.jpg ] || { echo "undo did not take the run back"; exit 1; }
  kill $app; wait $app 2>/dev/null || true
  kill $xvfb
'
echo "stderr of the program ($(wc -c </tmp/stderr.txt) bytes):"
cat /tmp/stderr.txt
[ ! -s /tmp/stderr.txt ]
EOF
in_root sh /tmp/run.sh || fail "the program's run"

step "apt purge tarnvell"
DEBIAN_FRONTEND=noninteractive in_root apt-get purge -y -q tarnvell | grep -E '^(Purging|Removing)' || true
in_root dpkg -s tarnvell >/dev/null 2>&1 && fail "still installed"
left=$(in_root sh -c 'find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /home -o -path /var/lib/apt -o -path /var/cache -o -path /var/log -o -path /var/lib/dpkg \) -prune -o -print' | sort \
  | grep -i tarnvell || true)
[ -z "$left" ] || { echo "$left"; fail "files of the package left"; }
echo "nothing of tarnvell left"
echo
echo "PASSED"
