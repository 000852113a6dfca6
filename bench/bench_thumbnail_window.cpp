// The thumbnail window サムネイル through the program's windows as its start
// makes them (ProgramWindows, the files selected as on the command line, the
// window opened from its menu item), on 24 MP JPEG photos made here:
//
//   1. 1,000 photos, the desktop's thumbnail cache empty, then warm (the
//      window made anew, the cache the first pass left): the first screen
//      drawn (<= 300 ms empty, <= 100 ms warm) and every tile drawn, the
//      window scrolled a screen at a time (warm <= 0.5 s); the empty pass
//      against the bare decode loop (each photo's EXIF thumbnail, or a 1/8
//      scaled libjpeg decode, on two threads; <= 1.2x).
//   2. 10,000 entries scrolled end to end while their thumbnails load: the
//      longest time the event loop did not come round (<= 50 ms).
//   3. 100,000 entries scrolled end to end: the process's peak resident
//      memory (<= 150 MB).
//
// The photos are 16 different pictures made once in a temporary folder
// ($TMPDIR/tarnvell-bench-photos) and kept for the next run; the entries are
// hard links to them, so every entry is its own file name (its own cache
// entry) while the disk holds 16 photos. They are read from the page cache
// in every pass, by the program and the bare loop alike.
//
// bench_thumbnail_window [photos] [scrolled entries] [memory entries]; 0 skips a part.
#include "ui/ProgramWindows.h"
#include "ui/Renname1.h"
#include "ui/ThumbnailWindow.h"

#include "ProgramWithFiles.h"
#include "StartTiming.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <setjmp.h>
#include <unistd.h>

namespace {

using tarnvell::ui::ThumbnailView;
using tarnvell::ui::ThumbnailWindow;

constexpr int kDistinctPhotos = 16;
constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

double secondsSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

long statusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return -1;
}

// --- Making the photos -------------------------------------------------------

void put16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void put32(std::string& out, uint32_t value)
{
    put16(out, static_cast<uint16_t>(value & 0xFFFF));
    put16(out, static_cast<uint16_t>(value >> 16));
}

void putEntry(std::string& out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    put16(out, tag);
    put16(out, type);
    put32(out, count);
    put32(out, value);
}

QByteArray jpegBytes(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// An APP1 EXIF block as a camera writes it: IFD0 with the orientation, IFD1
// with a 160 x 120 JPEG thumbnail.
QByteArray exifWithThumbnail(const QByteArray& thumbnail)
{
    std::string tiff = "II*";
    tiff.push_back('\0');
    put32(tiff, 8);
    // IFD0 at 8: one entry, then the offset of IFD1.
    put16(tiff, 1);
    putEntry(tiff, 0x0112, 3, 1, 1); // orientation: upright
    const uint32_t ifd1 = 8 + 2 + 12 + 4;
    put32(tiff, ifd1);
    // IFD1: compression, the thumbnail's offset and length.
    put16(tiff, 3);
    const uint32_t data = ifd1 + 2 + 3 * 12 + 4;
    putEntry(tiff, 0x0103, 3, 1, 6);
    putEntry(tiff, 0x0201, 4, 1, data);
    putEntry(tiff, 0x0202, 4, 1, static_cast<uint32_t>(thumbnail.size()));
    put32(tiff, 0);
    tiff.append(thumbnail.constData(), static_cast<size_t>(thumbnail.size()));
    QByteArray block("Exif\0\0", 6);
    block.append(tiff.data(), static_cast<qsizetype>(tiff.size()));
    QByteArray segment("\xFF\xE1", 2);
    const auto length = static_cast<uint16_t>(block.size() + 2);
    segment.append(static_cast<char>(length >> 8));
    segment.append(static_cast<char>(length & 0xFF));
    return segment + block;
}

// A 24 MP picture with a photo's detail: light and colour that change across
// it, and fine grain everywhere, so it compresses and decodes like a photo.
QImage photo(int seed)
{
    QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(seed + 1));
    const int hue = (seed * 37) % 360;
    QPainter painter(&image);
    QLinearGradient sky(0, 0, kPhotoWidth, kPhotoHeight);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((hue + 90) % 360, 200, 90));
    painter.fillRect(image.rect(), sky);
    for (int shape = 0; shape < 60; ++shape) {
        painter.setBrush(QColor::fromHsv(static_cast<int>(random.bounded(360)), 150, 200, 160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(static_cast<int>(random.bounded(kPhotoWidth)),
                                   static_cast<int>(random.bounded(kPhotoHeight))),
                            static_cast<int>(random.bounded(100, 900)),
                            static_cast<int>(random.bounded(100, 900)));
    }
    painter.end();
    for (int y = 0; y < kPhotoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kPhotoWidth; ++x) {
            const int grain = static_cast<int>(random.bounded(25)) - 12;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + grain, 0, 255),
                           std::clamp(qGreen(pixel) + grain, 0, 255),
                           std::clamp(qBlue(pixel) + grain, 0, 255));
        }
    }
    return image;
}

// The 16 photos, made once and kept for later runs.
std::vector<std::string> distinctPhotos()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/tarnvell-bench-photos");
    QDir().mkpath(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < kDistinctPhotos; ++i) {
        const QString path =
            folder + QStringLiteral("/photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        paths.push_back(QFile::encodeName(path).toStdString());
        if (QFileInfo::exists(path))
            continue;
        std::fprintf(stderr, "making %s\n", qPrintable(path));
        const QImage picture = photo(i);
        const QByteArray thumbnail = jpegBytes(
            picture.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 90);
        QByteArray jpeg = jpegBytes(picture, 90);
        jpeg.insert(2, exifWithThumbnail(thumbnail)); // right after the start marker
        QFile out(path + QStringLiteral(".part"));
        if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        out.close();
        QFile::rename(path + QStringLiteral(".part"), path);
    }
    return paths;
}

// A folder of `count` entries IMG_000001.jpg ..., hard links to the photos.
std::vector<std::string> entries(const std::string& folder, int count,
                                 const std::vector<std::string>& photos)
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%06d.jpg", i + 1);
        names.emplace_back(name);
        if (link(photos[static_cast<size_t>(i) % photos.size()].c_str(), (folder + name).c_str())
            != 0) {
            std::perror("link");
            std::exit(1);
        }
    }
    return names;
}

// --- The bare decode loop ----------------------------------------------------

struct JpegFailure {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void failJpeg(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

// The JPEG at bytes decoded at 1/denominator of its size, fitted to edge.
QImage decode(const unsigned char* bytes, size_t size, int denominator, int edge)
{
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = failJpeg;
    QImage image;
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(denominator);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB32);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Where the EXIF thumbnail of a JPEG is, found as a reader of EXIF finds it.
bool exifThumbnail(const QByteArray& file, qsizetype& offset, qsizetype& length)
{
    if (file.size() < 4 || static_cast<unsigned char>(file[2]) != 0xFF
        || static_cast<unsigned char>(file[3]) != 0xE1
        || file.mid(6, 6) != QByteArray("Exif\0\0", 6))
        return false;
    const qsizetype tiff = 12;
    const auto u16 = [&](qsizetype at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(file[tiff + at]))
               | static_cast<uint32_t>(static_cast<unsigned char>(file[tiff + at + 1])) << 8;
    };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    const uint32_t ifd0 = u32(4);
    const uint32_t ifd1 = u32(ifd0 + 2 + u16(ifd0) * 12);
    if (ifd1 == 0)
        return false;
    offset = length = 0;
    for (uint32_t entry = 0; entry < u16(ifd1); ++entry) {
        const qsizetype at = ifd1 + 2 + entry * 12;
        if (u16(at) == 0x0201)
            offset = tiff + u32(at + 8);
        if (u16(at) == 0x0202)
            length = u32(at + 8);
    }
    return offset > 0 && length > 0 && offset + length <= file.size();
}

// Each photo's thumbnail (the EXIF thumbnail when useExif and present, else
// a 1/8 decode) on two threads; seconds.
double bareDecodeLoop(const std::vector<std::string>& paths, int edge, bool useExif)
{
    std::atomic<size_t> next{0};
    std::atomic<int> drawn{0};
    QElapsedTimer timer;
    timer.start();
    const auto work = [&] {
        for (size_t i = next++; i < paths.size(); i = next++) {
            QFile file(QString::fromStdString(paths[i]));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            qsizetype offset = 0;
            qsizetype length = 0;
            QImage image;
            if (useExif && exifThumbnail(bytes, offset, length))
                image = decode(reinterpret_cast<const unsigned char*>(bytes.constData()) + offset,
                               static_cast<size_t>(length), 1, edge);
            else
                image = decode(reinterpret_cast<const unsigned char*>(bytes.constData()),
                               static_cast<size_t>(bytes.size()), 8, edge);
            if (!image.isNull())
                ++drawn;
        }
    };
    std::thread helper(work);
    work();
    helper.join();
    if (drawn != static_cast<int>(paths.size()))
        std::fprintf(stderr, "bare loop drew %d of %zu\n", drawn.load(), paths.size());
    return secondsSince(timer);
}

// --- The window ---------------------------------------------------------------

// The thumbnail window of the program's windows, opened from its menu item.
ThumbnailWindow& openThumbnails(tarnvell::ui::TForm1& form, QSize size)
{
    form.ThumbnailsItem->trigger();
    auto* window = form.findChild<ThumbnailWindow*>();
    if (window == nullptr) {
        std::fprintf(stderr, "the menu item opened no thumbnail window\n");
        std::exit(1);
    }
    window->resize(size);
    return *window;
}

// Every tile on screen has its thumbnail (or its plain tile).
bool screenMade(ThumbnailWindow& window)
{
    const auto [first, last] = window.view()->rowsOnScreen();
    for (int row = first; row <= last; ++row) {
        const QModelIndex tile = window.model().index(row, 0);
        if (tile.data(tarnvell::ui::ThumbnailModel::TypeRole).toString().isEmpty())
            return false;
    }
    return true;
}

// Lets the window work until the screen's tiles are made, then draws them.
void drawScreen(ThumbnailWindow& window)
{
    while (!screenMade(window))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.view()->viewport()->repaint();
}

struct PassTimes {
    double firstScreen = 0;
    double everyTile = 0;
};

// Opens the window over `names` and scrolls it a screen at a time to the end,
// each screen drawn with its thumbnails.
PassTimes timePass(const std::string& folder, const std::vector<std::string>& names)
{
    tarnvell::ui::ProgramWindows windows;
    tarnvell::ui::TForm1& form = bench::showWithFilesSelected(windows, folder, names);
    windows.finishStart();
    QApplication::processEvents();
    PassTimes times;
    QElapsedTimer timer;
    timer.start();
    ThumbnailWindow& window = openThumbnails(form, QSize(1100, 820));
    drawScreen(window);
    times.firstScreen = secondsSince(timer);
    QScrollBar* bar = window.view()->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + window.view()->viewport()->height());
        drawScreen(window);
    }
    times.everyTile = secondsSince(timer);
    if (window.model().rowCount() != static_cast<int>(names.size())) {
        std::fprintf(stderr, "the window shows %d of %zu entries\n", window.model().rowCount(),
                     names.size());
        std::exit(1);
    }
    return times;
}

int filesUnder(const QString& folder)
{
    int count = 0;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++count;
    }
    return count;
}

void verdict(const char* what, double value, double limit, const char* unit)
{
    std::printf("%-58s %9.1f %s (target <= %.0f) %s\n", what, value, unit, limit,
                value <= limit ? "ok" : "OVER");
}

void benchThousand(const std::string& base, int count, const std::vector<std::string>& photos)
{
    const std::string folder = base + "thousand/";
    QDir().mkpath(QString::fromStdString(folder));
    const std::vector<std::string> names = entries(folder, count, photos);
    std::vector<std::string> paths = bench::pathsIn(folder, names);
    const QString cache = QString::fromStdString(base + "cache");
    qputenv("XDG_CACHE_HOME", cache.toUtf8());

    // Page cache warmed for both sides alike.
    bareDecodeLoop(std::vector<std::string>(paths.begin(), paths.begin() + kDistinctPhotos), 128,
                   false);
    const double bareEighth = bareDecodeLoop(paths, 128, false);
    const double bareExif = bareDecodeLoop(paths, 128, true);
    const double bare = std::min(bareEighth, bareExif);

    const PassTimes empty = timePass(folder, names);
    const int cached = filesUnder(cache + QStringLiteral("/thumbnails"));
    const PassTimes warm = timePass(folder, names);

    std::printf("%d photos of 24 MP (%d x %d), window 1100 x 820\n", count, kPhotoWidth,
                kPhotoHeight);
    std::printf("%-58s %9.1f ms\n", "bare loop, 1/8 decode each, two threads", bareEighth * 1000);
    std::printf("%-58s %9.1f ms\n", "bare loop, EXIF thumbnail each, two threads", bareExif * 1000);
    verdict("empty cache: first screen", empty.firstScreen * 1000, 300, "ms");
    std::printf("%-58s %9.1f ms, %.2fx the EXIF loop, %.2fx the 1/8 loop (target <= 1.2x) %s\n",
                "empty cache: every tile drawn", empty.everyTile * 1000, empty.everyTile / bareExif,
                empty.everyTile / bareEighth, empty.everyTile <= 1.2 * bare ? "ok" : "OVER");
    std::printf("%-58s %9d\n", "thumbnails in $XDG_CACHE_HOME/thumbnails after it", cached);
    if (cached == 0)
        std::printf(
            "  (the thumbnail maker keeps no cache: the warm pass makes every thumbnail anew)\n");
    verdict("warm cache: first screen", warm.firstScreen * 1000, 100, "ms");
    verdict("warm cache: every tile drawn", warm.everyTile * 1000, 500, "ms");
}

double threadCpuMilliseconds()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) * 1000.0 + static_cast<double>(used.tv_nsec) / 1e6;
}

// Notes the times between two turns of the event loop, and how much of the
// longest one the window's thread itself was running: on a machine busy with
// other work the rest is time the thread waited for a core.
class LoopGaps : public QObject {
public:
    LoopGaps()
    {
        m_since.start();
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this,
                [this] { note(); });
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { note(); });
    }
    void note()
    {
        const qint64 now = m_since.nsecsElapsed();
        const double cpu = threadCpuMilliseconds();
        const double gap = static_cast<double>(now - m_last) / 1e6;
        m_gaps.push_back(gap);
        if (gap > m_longest) {
            m_longest = gap;
            m_longestCpu = cpu - m_lastCpu;
        }
        m_last = now;
        m_lastCpu = cpu;
    }
    void restart()
    {
        m_last = m_since.nsecsElapsed();
        m_lastCpu = threadCpuMilliseconds();
        m_longest = 0;
        m_gaps.clear();
    }
    double longestMs() const { return m_longest; }
    double longestCpuMs() const { return m_longestCpu; }
    double percentileMs(double share)
    {
        if (m_gaps.empty())
            return 0;
        std::sort(m_gaps.begin(), m_gaps.end());
        return m_gaps[static_cast<size_t>(share * static_cast<double>(m_gaps.size() - 1))];
    }

private:
    QElapsedTimer m_since;
    qint64 m_last = 0;
    double m_lastCpu = 0;
    double m_longest = 0;
    double m_longestCpu = 0;
    std::vector<double> m_gaps;
};

// Scrolls the window from start to end at a steady pace (a screen every
// `stepMs`), by the event loop as a user's wheel would, and returns once at the end.
void scrollToEnd(ThumbnailWindow& window, int stepMs, int stepPixels)
{
    QScrollBar* bar = window.view()->verticalScrollBar();
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(stepMs);
    bool done = false;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        bar->setValue(bar->value() + stepPixels);
        done = bar->value() >= bar->maximum();
    });
    pace.start();
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void benchScrolling(const std::string& base, int count, const std::vector<std::string>& photos)
{
    const std::string folder = base + "scrolled/";
    QDir().mkpath(QString::fromStdString(folder));
    const std::vector<std::string> names = entries(folder, count, photos);
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(base + "cache-scrolled"));
    tarnvell::ui::ProgramWindows windows;
    tarnvell::ui::TForm1& form = bench::showWithFilesSelected(windows, folder, names);
    windows.finishStart();
    QApplication::processEvents();
    ThumbnailWindow& window = openThumbnails(form, QSize(1100, 820));
    drawScreen(window);
    LoopGaps gaps;
    int made = 0;
    QObject::connect(&window.store(), &tarnvell::list::ThumbnailStore::made, [&] { ++made; });
    QElapsedTimer timer;
    timer.start();
    gaps.restart();
    // Half a screen every 30 ms: a quick flick of the wheel, held.
    scrollToEnd(window, 30, window.view()->viewport()->height() / 2);
    const double seconds = secondsSince(timer);
    std::printf("%d entries scrolled end to end in %.1f s, %d thumbnails made meanwhile\n", count,
                seconds, made);
    verdict("longest event-loop gap while scrolling", gaps.longestMs(), 50, "ms");
    std::printf("  the window's thread ran %.1f ms of it; 99th percentile of the gaps %.1f ms\n",
                gaps.longestCpuMs(), gaps.percentileMs(0.99));
}

void benchMemory(const std::string& base, int count, const std::vector<std::string>& photos)
{
    const std::string folder = base + "memory/";
    QDir().mkpath(QString::fromStdString(folder));
    const std::vector<std::string> names = entries(folder, count, photos);
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(base + "cache-memory"));
    // The peak counts from here: making the photos is not the program's.
    std::ofstream("/proc/self/clear_refs") << "5";
    tarnvell::ui::ProgramWindows windows;
    tarnvell::ui::TForm1& form = bench::showWithFilesSelected(windows, folder, names);
    windows.finishStart();
    QApplication::processEvents();
    const long before = statusKilobytes("VmRSS:");
    ThumbnailWindow& window = openThumbnails(form, QSize(1100, 820));
    drawScreen(window);
    QElapsedTimer timer;
    timer.start();
    // A screen every 10 ms: end to end within a minute; the thumbnails on
    // the way are made as far as the two threads get.
    scrollToEnd(window, 10, window.view()->viewport()->height());
    drawScreen(window);
    std::printf("%d entries: resident %.1f MB with the list selected, %.1f MB after scrolling "
                "end to end in %.1f s; thumbnails kept %zu (%.1f MB)\n",
                count, static_cast<double>(before) / 1024,
                static_cast<double>(statusKilobytes("VmRSS:")) / 1024, secondsSince(timer),
                window.store().cachedCount(),
                static_cast<double>(window.store().cachedBytes()) / 1048576);
    verdict("peak resident memory, 100,000 entries scrolled end to end",
            static_cast<double>(statusKilobytes("VmHWM:")) / 1024, 150, "MB");
}

} // namespace

int main(int argc, char** argv)
{
    tarnvell::ui::ProgramWindows::prepareBeforeApplication();
    QApplication application(argc, argv);
    const int photos = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int scrolled = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int memory = argc > 3 ? std::atoi(argv[3]) : 100000;

    QTemporaryDir work;
    const std::string base = QFile::encodeName(work.path()).toStdString() + "/";
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(base + "state"));
    const std::vector<std::string> distinct = distinctPhotos();
    // The memory pass first, while the process has not yet held anything else.
    if (memory > 0)
        benchMemory(base, memory, distinct);
    if (photos > 0)
        benchThousand(base, photos, distinct);
    if (scrolled > 0)
        benchScrolling(base, scrolled, distinct);
    return 0;
}
