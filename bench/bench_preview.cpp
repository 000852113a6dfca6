// Preview of a 6000 x 4000 JPEG (made here): ShowPreview's scaled decode
// against a full-size libjpeg decode of the same file, time and peak memory,
// in one run. Peak memory is the rise of the process's resident peak over the
// measured call, with the peak reset before it (/proc/self/clear_refs).
#include "core/JobState.h"
#include "doubles/QuietInfoView.h"
#include "list/FileInformation.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Finds the line starting with key, which must include the colon, and parses what follows: "VmRSS:
// 51200 kB" gives 51200, since stol skips leading blanks and stops at the unit. A missing key
// gives -1.
long statusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return -1;
}

// Lowers the kernel's VmHWM mark to the current resident size; otherwise an earlier, higher peak
// would hide what the next call uses.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The starting values lose to the first real measurement; with zero runs they would be returned
// unchanged.
struct Measure {
    double bestMilliseconds = 1e99;
    long peakExtraKilobytes = 0;
};

// Keeps the shortest time and the largest memory rise, which may come from different runs. If
// 50000 kB are resident before the work and the peak reaches 58000 kB, that run counts 8000 kB.
Measure measure(const std::function<void()>& work, int runs)
{
    Measure result;
    for (int i = 0; i < runs; ++i) {
        resetPeak();
        const long before = statusKilobytes("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        work();
        // Taken before the peak is read, so parsing /proc is not in the time.
        const auto end = std::chrono::steady_clock::now();
        const long peak = statusKilobytes("VmHWM:");
        result.bestMilliseconds =
            std::min(result.bestMilliseconds, std::chrono::duration<double, std::milli>(end - start).count());
        result.peakExtraKilobytes = std::max(result.peakExtraKilobytes, peak - before);
    }
    return result;
}

// The full-size decode the preview avoids: every pixel, libjpeg's defaults.
void fullDecode(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // Three bytes per RGB pixel: 6000 x 4000 gives a stride of 18000 and a buffer of 72,000,000
    // bytes, which dominates this decode's peak.
    const size_t stride = static_cast<size_t>(info.output_width) * 3;
    std::vector<unsigned char> pixels(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        // output_scanline is the index of the next row and advances with each read, so rows land
        // one after another in the buffer.
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    // The volatile store makes the pixels count as used, so the compiler cannot drop the work that
    // fills them.
    volatile unsigned char keep = pixels[pixels.size() / 2];
    (void)keep;
}

// A photo-like picture: gradients and shapes, so the JPEG has real detail.
QImage photo(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(30, 80, 190));
    sky.setColorAt(1, QColor(240, 200, 120));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    // Positions, sizes and hues follow from i alone, so every run draws the same picture: i = 1 is
    // centred at (1919, 729) with radii 41 and 31.
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 150, 200));
        painter.setPen(QPen(Qt::black, 3));
        painter.drawEllipse(QPointF((i * 7919) % width, (i * 104729) % height), 40 + i % 90, 30 + i % 70);
    }
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the QGuiApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    // The closing slash matters because paths are formed by plain concatenation with the name.
    const std::string directory = QDir(folder.path()).absolutePath().toStdString() + "/";
    const std::string name = "photo.jpg";
    {
        QImageWriter writer(QString::fromStdString(directory + name), "jpeg");
        writer.setQuality(90);
        if (!writer.write(photo(6000, 4000))) {
            std::fprintf(stderr, "cannot write the test JPEG\n");
            return 1;
        }
    }
    constexpr int kRuns = 5;
    tarnvell::core::JobState state;
    state.SourceFolder = directory;
    tarnvell::test::QuietInfoView view;
    // Runs before the full decode, so that decode's large buffer cannot affect the preview's
    // memory figure.
    const Measure preview = measure([&] { tarnvell::list::ShowPreview(view, state, name); }, kRuns);
    const Measure full = measure([&] { fullDecode(directory + name); }, kRuns);

    std::printf("6000 x 4000 JPEG, best of %d runs\n", kRuns);
    std::printf("  ShowPreview (scaled decode to %d x %d): %8.1f ms, peak +%6.1f MB\n",
                view.preview.width(), view.preview.height(), preview.bestMilliseconds,
                preview.peakExtraKilobytes / 1024.0);
    std::printf("  full-size libjpeg decode:               %8.1f ms, peak +%6.1f MB\n",
                full.bestMilliseconds, full.peakExtraKilobytes / 1024.0);
    // Both figures are only printed: 30 ms against 200 ms shows 0.150, and missing a target does
    // not change the exit code.
    std::printf("  preview / full time: %.3f (target <= 0.25); preview extra memory %s 10 MB\n",
                preview.bestMilliseconds / full.bestMilliseconds,
                preview.peakExtraKilobytes < 10 * 1024 ? "<" : ">=");
    return 0;
}
