#pragma once

// The yardstick for thumbnail benchmarks: the bare decoding work of drawing
// thumbnails of JPEG photos, with none of the program around it.
#include <functional>
#include <string>
#include <vector>

namespace tarnvell::bench {

struct DecodeLoopResult {
    double milliseconds = 0;
    int exifThumbnails = 0; // photos whose EXIF thumbnail was decoded
    int scaledDecodes = 0; // photos decoded at 1/8 scale
    int failed = 0;
};

// Each photo's EXIF thumbnail decoded when its longer side covers edge, else
// the photo itself decoded by libjpeg at 1/8 scale; nothing scaled, turned,
// cached or kept. The photos are shared out one at a time over the threads.
DecodeLoopResult bareDecodeLoop(const std::vector<std::string>& photos, int edge, int threads = 2);

// Runs work(0) .. work(count - 1), one index at a time from a shared counter,
// on the threads; the wall-clock milliseconds.
double onThreads(int count, int threads, const std::function<void(int)>& work);

} // namespace tarnvell::bench
