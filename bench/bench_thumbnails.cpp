// Thumbnails of 1,000 photos of 24 MP (made here once, each with a camera's
// 160 x 120 EXIF thumbnail), on two threads: the bare decode loop (each
// photo's EXIF thumbnail, or libjpeg's 1/8 scaled decode, nothing else), then
// makeThumbnail with an empty and with a warm thumbnail cache, for a tile of
// 128 pixels (served by the EXIF thumbnails and the cache's "normal" size) and
// of 256 (1/8 decodes, "large"). Each loop gives its wall-clock time and the
// process's CPU time (on a busy machine the second shows the work alone).
// The thumbnail window itself is not part of it: its own benchmark runs the
// same photos (tarnvell::test::makePhotoSet) through the window and compares
// with tarnvell::bench::bareDecodeLoop.
//
//   bench_thumbnails [count] [folder]   (defaults: 1000, a temporary folder;
//                                        a folder given is filled once and
//                                        kept for the next run)
#include "PhotoDecodeLoop.h"
#include "doubles/PhotoFiles.h"
#include "platform/pictures/Thumbnails.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Every photo read once, so each loop finds them in the page cache alike.
void readAll(const std::vector<std::string>& paths)
{
    std::vector<char> buffer(1 << 20);
    for (const std::string& path : paths)
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            while (std::fread(buffer.data(), 1, buffer.size(), file) > 0) {
            }
            std::fclose(file);
        }
}

// The process's CPU time so far: on a busy machine it shows the work done
// where the wall-clock time also shows the waiting.
double cpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Loop {
    double milliseconds = 0;
    double cpu = 0;
    int drawn = 0;
    int fromCache = 0;
};

Loop thumbnails(const std::vector<std::string>& paths, int edge, const std::string& cache)
{
    std::atomic<int> drawn{0};
    std::atomic<int> fromCache{0};
    Loop loop;
    const double cpuBefore = cpuMilliseconds();
    loop.milliseconds = tarnvell::bench::onThreads(static_cast<int>(paths.size()), 2, [&](int i) {
        const tarnvell::platform::Thumbnail thumbnail =
            tarnvell::platform::makeThumbnail(paths[static_cast<size_t>(i)], edge, cache);
        if (!thumbnail.image.isNull())
            ++drawn;
        if (thumbnail.fromCache)
            ++fromCache;
    });
    loop.cpu = cpuMilliseconds() - cpuBefore;
    loop.drawn = drawn;
    loop.fromCache = fromCache;
    return loop;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir temporary;
    const std::string folder = argc > 2 ? std::string(argv[2]) : temporary.path().toStdString() + "/photos";
    QDir().mkpath(QString::fromStdString(folder));

    std::vector<std::string> paths;
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "/IMG_%04d.jpg", i + 1);
        paths.push_back(folder + name);
    }
    if (!QFile::exists(QString::fromStdString(paths.back()))) {
        const auto start = std::chrono::steady_clock::now();
        paths = tarnvell::test::makePhotoSet(folder, count);
        if (paths.empty()) {
            std::fprintf(stderr, "cannot write the photos into %s\n", folder.c_str());
            return 1;
        }
        std::printf("made %d photos of 6000 x 4000 in %s: %.1f s\n", count, folder.c_str(), since(start) / 1000);
    }
    readAll(paths);
    const qint64 bytes = QFileInfo(QString::fromStdString(paths.front())).size();
    std::printf("%d photos of 24 MP (%.1f MB each), two threads, one run each\n", count, bytes / 1e6);

    for (const int edge : {128, 256}) {
        const double cpuBefore = cpuMilliseconds();
        const tarnvell::bench::DecodeLoopResult bare = tarnvell::bench::bareDecodeLoop(paths, edge, 2);
        const double bareCpu = cpuMilliseconds() - cpuBefore;
        QTemporaryDir cacheFolder;
        const std::string cache = cacheFolder.path().toStdString() + "/thumbnails";
        const Loop empty = thumbnails(paths, edge, cache);
        const Loop warm = thumbnails(paths, edge, cache);
        std::printf("\nedge %d px\n", edge);
        std::printf("                                 wall ms    CPU ms\n");
        std::printf("  bare decode loop:            %8.0f  %8.0f   (%d EXIF thumbnails, %d 1/8 decodes, %d failed)\n",
                    bare.milliseconds, bareCpu, bare.exifThumbnails, bare.scaledDecodes, bare.failed);
        std::printf("  makeThumbnail, empty cache:  %8.0f  %8.0f   (%d drawn)  %.2f x the bare loop (wall), %.2f x (CPU)\n",
                    empty.milliseconds, empty.cpu, empty.drawn, empty.milliseconds / bare.milliseconds,
                    empty.cpu / bareCpu);
        std::printf("  makeThumbnail, warm cache:   %8.0f  %8.0f   (%d from the cache)  %.3f ms a photo (wall)\n",
                    warm.milliseconds, warm.cpu, warm.fromCache, warm.milliseconds / count);
    }
    return 0;
}
