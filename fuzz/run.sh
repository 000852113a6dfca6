#!/bin/sh
# Builds the three picture fuzz targets with clang's libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs one of them.
#   fuzz/run.sh jpeg|bmp|wmf [seconds]      (default 600)
# Findings (crash-*, leak-*, timeout-*) are written to build-fuzz/<target>/.
set -eu
target=${1:?usage: fuzz/run.sh jpeg|bmp|wmf [seconds]}
seconds=${2:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-fuzz
mkdir -p "$out/$target/corpus"

flags="-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-sanitize=vptr"
includes="-I$root/src -I$root/fuzz $(pkg-config --cflags Qt6Gui libwmf)"
libs="$(pkg-config --libs Qt6Gui) -ljpeg -lwmflite"
sources="$root/src/platform/pictures/*.cpp"
# shellcheck disable=SC2086
clang++ $flags $includes "$root/fuzz/fuzz_$target.cpp" $sources $libs -o "$out/fuzz_$target"

corpus=$out/$target/corpus
if [ -z "$(ls -A "$corpus")" ]; then
    case $target in
    jpeg) convert -size 64x48 gradient:red-blue "$corpus/seed.jpg"
          convert -size 40x30 plasma:fractal -interlace Plane "$corpus/progressive.jpg"
          convert -size 16x16 gradient: -colorspace Gray "$corpus/gray.jpg" ;;
    bmp)  convert -size 16x12 gradient:red-blue "BMP3:$corpus/seed.bmp"
          convert -size 9x7 gradient:red-blue -colors 16 "BMP3:$corpus/palette.bmp"
          convert -size 9x7 gradient: -compress RLE -colors 200 "BMP3:$corpus/rle.bmp" ;;
    wmf)  python3 "$root/fuzz/make_seeds.py" > "$corpus/seed.wmf" ;;
    esac
fi
cd "$out/$target"
LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS} \
    exec "$out/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus"
