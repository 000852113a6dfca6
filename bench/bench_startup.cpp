// Start-up figures of the program: the time from process start to the main
// window first shown, and the resident memory once it is shown.
//
// The parent starts itself again as a child for each round (so every figure is
// a fresh process start); the child builds the windows exactly as the program
// does and reports the monotonic time at which the main window was first
// exposed, and its resident set size. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
//
//   bench_startup [rounds]
#include "ui/ProgramWindows.h"

#include <QApplication>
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
int runChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::ProgramWindows windows;
    QWidget& form1 = windows.mainWindow();
    form1.show();
    while (form1.windowHandle() == nullptr || !form1.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Let the first paint happen before the figures are taken.
    QApplication::processEvents();
    const long long shown = monotonicMicroseconds();
    std::printf("%lld %ld\n", shown, residentKilobytes());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<double> startMs;
    std::vector<double> residentMb;
    for (int round = 0; round < rounds; ++round) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return 1;
        const long long started = monotonicMicroseconds();
        const pid_t child = fork();
        if (child == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            execl("/proc/self/exe", argv[0], "--child", static_cast<char*>(nullptr));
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
        if (got <= 0 || std::sscanf(buffer, "%lld %ld", &shown, &resident) != 2) {
            std::fprintf(stderr, "round %d: the child reported nothing\n", round);
            return 1;
        }
        startMs.push_back(static_cast<double>(shown - started) / 1000.0);
        residentMb.push_back(static_cast<double>(resident) / 1024.0);
    }
    std::sort(startMs.begin(), startMs.end());
    std::sort(residentMb.begin(), residentMb.end());
    const size_t middle = startMs.size() / 2;
    std::printf("platform: %s, rounds: %d\n", std::getenv("QT_QPA_PLATFORM"), rounds);
    std::printf("process start to main window shown: median %.1f ms (min %.1f, max %.1f); "
                "target < 300 ms\n",
                startMs[middle], startMs.front(), startMs.back());
    std::printf("resident memory after start: median %.1f MB (max %.1f); target < 80 MB\n",
                residentMb[middle], residentMb.back());
    return 0;
}
