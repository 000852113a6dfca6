#!/bin/sh
# Builds one of the fuzz targets (picture loaders, photo metadata) (clang's libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer) through the CMake option
# TARNVELL_FUZZ in build-fuzz/, and runs it.
#   fuzz/run.sh jpeg|bmp|wmf|exif [seconds]      (default 600)
# Findings (crash-*, leak-*, timeout-*) are written to build-fuzz/<target>/.
set -eu
target=${1:?usage: fuzz/run.sh jpeg|bmp|wmf|exif [seconds]}
seconds=${2:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-fuzz
mkdir -p "$out/$target/corpus"

# The targets come from the CMake option TARNVELL_FUZZ, which needs clang.
command -v clang++ >/dev/null || { echo "fuzzing needs clang: apt-get install clang" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNVELL_FUZZ=ON -DTARNVELL_TESTS=OFF -DTARNVELL_BENCH=OFF >/dev/null
cmake --build "$out" -j"$(nproc)" --target "fuzz_$target"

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
    exif) # Real photos of every kind from the shared EXIF corpus, cut to what the
          # read looks at; without it, one JPEG with an EXIF block.
          photos=${TARNVELL_CORPUS:-$root/../shared/corpus}/exif/files
          if [ -d "$photos" ]; then
              for f in "$photos"/*; do head -c 65536 "$f" > "$corpus/$(basename "$f")"; done
          else
              convert -size 16x16 gradient: -set exif:DateTimeOriginal "2020:01:02 03:04:05" "$corpus/seed.jpg"
          fi ;;
    esac
fi
cd "$out/$target"
LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS} \
    exec "$out/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus"
