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
#include "doubles/PhotoFiles.h"
#include "ui/ProgramWindows.h"
#include "ui/Renname1.h"
#include "ui/ThumbnailWindow.h"

#include "PhotoDecodeLoop.h"
#include "ProgramWithFiles.h"
#include "StartTiming.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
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
        const QByteArray jpeg = tarnvell::test::cameraJpeg(
            tarnvell::test::photoLikePicture(QSize(kPhotoWidth, kPhotoHeight), i), 1,
            QSize(160, 120));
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

// Each photo's EXIF thumbnail, or with useExif false a 1/8 decode of the photo
// (asked for an edge its 160 x 120 thumbnail does not cover), on two threads;
// seconds.
double bareDecodeLoop(const std::vector<std::string>& paths, bool useExif)
{
    const tarnvell::bench::DecodeLoopResult result =
        tarnvell::bench::bareDecodeLoop(paths, useExif ? 128 : 256);
    if (result.failed != 0)
        std::fprintf(stderr, "bare loop failed on %d of %zu\n", result.failed, paths.size());
    return result.milliseconds / 1000;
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
    bareDecodeLoop(std::vector<std::string>(paths.begin(), paths.begin() + kDistinctPhotos), false);
    const double bareEighth = bareDecodeLoop(paths, false);
    const double bareExif = bareDecodeLoop(paths, true);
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
