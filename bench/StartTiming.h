// What the start-up benchmark's children share: the clock, the resident set,
// and the wait for a window's first frame.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace bench {

inline long long monotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

inline double processCpuMilliseconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) * 1000.0 + static_cast<double>(used.tv_nsec) / 1e6;
}

inline long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Notes the first paint event of the window it watches.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& window) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    bool painted = false;
};

// Shows the window and returns once it is exposed and its first frame painted
// (the event loop pass that painted it is over, nothing after it has run).
inline void showAndWaitForFirstFrame(QWidget& window)
{
    FirstPaint firstPaint(window);
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()
           || !firstPaint.painted)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The hello world's start: one label shown, then "<monotonic microseconds
// when its first frame was painted> <resident kB> <CPU ms>" printed.
inline int showHelloWorldAndReport()
{
    QLabel hello(QStringLiteral("Hello, world"));
    showAndWaitForFirstFrame(hello);
    const long long shown = monotonicMicroseconds();
    std::printf("%lld %ld %.1f\n", shown, residentKilobytes(), processCpuMilliseconds());
    return 0;
}

} // namespace bench
