// Start-up figures of the program: the time from process start to the main
// window first shown, and the resident memory once it is shown, beside the
// same figures of a Qt hello-world window (one label) started the same way.
//
// The parent starts itself again as a child for each round (so every figure is
// a fresh process start), the program and the hello-world window in turn; the
// child builds the windows exactly as the program does (or the one label) and
// reports the monotonic time at which its window was first exposed, and its
// resident set size. Runs on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise.
//
//   bench_startup [rounds]
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tarnvell;

namespace {

long long monotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The program's start, up to the main window first shown; prints
// "<monotonic microseconds when shown> <resident kB>".
void waitUntilShown(QWidget& window)
{
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int runChild(int argc, char** argv, bool helloWorld)
{
    QApplication app(argc, argv);
    if (helloWorld) {
        QLabel hello(QStringLiteral("Hello, world"));
        waitUntilShown(hello);
        QApplication::processEvents();
        std::printf("%lld %ld\n", monotonicMicroseconds(), residentKilobytes());
        return 0;
    }
    ui::ProgramWindows windows;
    QWidget& form1 = windows.mainWindow();
    waitUntilShown(form1);
    // Let the first paint happen before the figures are taken.
    QApplication::processEvents();
    const long long shown = monotonicMicroseconds();
    std::printf("%lld %ld\n", shown, residentKilobytes());
    return 0;
}

// Starts this binary as a child in the given mode; ms is the time from the
// fork to its window shown, mb its resident memory then.
bool startOnce(const char* self, const char* mode, double& ms, double& mb)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const long long started = monotonicMicroseconds();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl("/proc/self/exe", self, mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[128] = {};
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer - 1);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    long long shown = 0;
    long resident = 0;
    if (got <= 0 || std::sscanf(buffer, "%lld %ld", &shown, &resident) != 2)
        return false;
    ms = static_cast<double>(shown - started) / 1000.0;
    mb = static_cast<double>(resident) / 1024.0;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, false);
    if (argc > 1 && std::strcmp(argv[1], "--hello-child") == 0)
        return runChild(argc, argv, true);

    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<double> startMs;
    std::vector<double> residentMb;
    std::vector<double> helloMs;
    std::vector<double> helloMb;
    for (int round = 0; round < rounds; ++round) {
        for (const bool hello : {false, true}) {
            double ms = 0;
            double mb = 0;
            if (!startOnce(argv[0], hello ? "--hello-child" : "--child", ms, mb)) {
                std::fprintf(stderr, "round %d: the child reported nothing\n", round);
                return 1;
            }
            (hello ? helloMs : startMs).push_back(ms);
            (hello ? helloMb : residentMb).push_back(mb);
        }
    }
    for (std::vector<double>* figures : {&startMs, &residentMb, &helloMs, &helloMb})
        std::sort(figures->begin(), figures->end());
    const size_t middle = startMs.size() / 2;
    std::printf("platform: %s, rounds: %d\n", std::getenv("QT_QPA_PLATFORM"), rounds);
    std::printf("process start to main window shown: median %.1f ms (min %.1f, max %.1f); "
                "target < 300 ms\n",
                startMs[middle], startMs.front(), startMs.back());
    std::printf("resident memory after start: median %.1f MB (max %.1f); target < 80 MB\n",
                residentMb[middle], residentMb.back());
    std::printf("Qt hello-world window, started in turn with it: median %.1f ms (min %.1f, "
                "max %.1f), %.1f MB\n",
                helloMs[middle], helloMs.front(), helloMs.back(), helloMb[middle]);
    std::printf("program / hello world, medians: %.2f; target <= 2\n",
                startMs[middle] / helloMs[middle]);
    return 0;
}
