#!/bin/sh
# Contact sheets of the corpus metafiles: each picture as a revision drew it
# ("before"), as the work tree draws it ("after") and as ImageMagick's
# libwmf renderer draws it ("reference"), side by side, 8 files to a sheet.
#   scripts/metafile-sheets/sheets.sh [before-revision] [box]
# Output (not part of the project): build/metafile-sheets/. The reference
# renderings and the "before" ones are kept between runs (per revision).
set -eu
before=${1:-HEAD}
box=${2:-220}
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=$root/../shared/corpus/files/wmf
out=$root/build/metafile-sheets
[ -d "$corpus" ] || { echo "no corpus at $corpus"; exit 1; }
rev=$(git -C "$root" rev-parse "$before")
if [ "$(cat "$out/before.rev" 2>/dev/null)" != "$rev-$box" ]; then
    rm -rf "$out/src-before" "$out/before" "$out/render-before"
fi
[ "$(cat "$out/reference.box" 2>/dev/null)" = "$box" ] || rm -rf "$out/reference"
rm -rf "$out/after" "$out/sheets"
mkdir -p "$out/src-before" "$out/before" "$out/after" "$out/reference" "$out/sheets"

flags="-std=c++20 -O2 -fPIC"
# The decoders' own headers sit beside their sources, the public ones under
# include/; src/ itself reaches the former as "platform/pictures/X.h".
after_includes="-I$root/src -I$root/src/platform/pictures/include -I$root/src/platform/include"
libs="$(pkg-config --cflags --libs Qt6Gui libwmf) -ljpeg -lwmflite"
# The decoders open their files through the platform's file operations.
platform_sources() {
    for f in "$1"/src/platform/FileOps.cpp "$1"/src/platform/AnsiWidth.cpp; do
        [ -f "$f" ] && echo "$f"
    done
    return 0
}
if [ ! -x "$out/render-before" ]; then
    git -C "$root" archive "$rev" src/platform | tar -x -C "$out/src-before"
    # shellcheck disable=SC2086
    g++ $flags -I"$out/src-before/src" -I"$out/src-before/src/platform/pictures/include" \
        -I"$out/src-before/src/platform/include" \
        $after_includes "$(dirname "$0")/render_wmf.cpp" \
        "$out"/src-before/src/platform/pictures/*.cpp $(platform_sources "$out/src-before") \
        $libs -o "$out/render-before"
    "$out/render-before" "$box" "$out/before" "$corpus"/*.wmf > "$out/before.log" 2>/dev/null
    echo "$rev-$box" > "$out/before.rev"
fi
# shellcheck disable=SC2086
g++ $flags $after_includes "$(dirname "$0")/render_wmf.cpp" "$root"/src/platform/pictures/*.cpp \
    $(platform_sources "$root") $libs -o "$out/render-after"
"$out/render-after" "$box" "$out/after" "$corpus"/*.wmf > "$out/after.log" 2>/dev/null
for f in "$corpus"/*.wmf; do
    n=$(basename "$f" .wmf)
    [ -f "$out/reference/$n.png" ] || timeout 20 convert "$f" -resize "${box}x${box}" \
        -background white -flatten "$out/reference/$n.png" 2>/dev/null || true
done
echo "$box" > "$out/reference.box"
sort -k2 -n -r -t "$(printf '\t')" "$out/after.log" | head -5 > "$out/slowest.txt"

# One row per file: before | after | reference.
i=0
set --
for f in "$corpus"/*.wmf; do
    n=$(basename "$f" .wmf)
    for kind in before after reference; do
        [ -f "$out/$kind/$n.png" ] || convert -size "${box}x${box}" xc:grey80 "$out/$kind/$n.png"
    done
    set -- "$@" -label "$n" "$out/before/$n.png" -label after "$out/after/$n.png" \
        -label reference "$out/reference/$n.png"
    i=$((i + 1))
    if [ $((i % 8)) -eq 0 ]; then
        montage "$@" -tile 3x -geometry "${box}x${box}+4+4" -pointsize 10 \
            "$out/sheets/sheet-$(printf %02d $((i / 8))).png"
        set --
    fi
done
[ $# -gt 0 ] && montage "$@" -tile 3x -geometry "${box}x${box}+4+4" -pointsize 10 \
    "$out/sheets/sheet-$(printf %02d $((i / 8 + 1))).png"
echo "sheets in $out/sheets; slowest renders in $out/slowest.txt"
