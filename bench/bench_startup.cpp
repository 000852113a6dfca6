// Start-up figures of the program: the time from process start to the main
// window's first frame painted, the CPU time spent by then, and the resident
// memory then, beside the same figures of a Qt hello-world window (one label,
// bench/hello_window.cpp, linked with Qt Widgets alone) started the same way.
// For the record it also starts the hello-world label from this binary, which
// loads the program's libraries.
//
// The parent starts each child in turn (so every figure is a fresh process
// start); the program's child builds the windows exactly as the program does
// and shows the main window, then times what the program leaves until the
// window is up (ProgramWindows::finishStart). Runs on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise.
//
//   bench_startup [rounds]
#include "StartTiming.h"
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tarnvell;

namespace {

// Prints "<monotonic microseconds when shown> <resident kB> <CPU ms> [<ms of
// the rest of the start>]".
int runChild(int argc, char** argv, bool helloWorld)
{
    if (!helloWorld)
        ui::ProgramWindows::prepareBeforeApplication();
    QApplication app(argc, argv);
    if (helloWorld)
        return bench::showHelloWorldAndReport();
    ui::ProgramWindows windows;
    bench::showAndWaitForFirstFrame(windows.mainWindow());
    const long long shown = bench::monotonicMicroseconds();
    const long resident = bench::residentKilobytes();
    const double cpu = bench::processCpuMilliseconds();
    windows.finishStart();
    const long long finished = bench::monotonicMicroseconds();
    std::printf("%lld %ld %.1f %.1f\n", shown, resident, cpu,
                static_cast<double>(finished - shown) / 1000.0);
    return 0;
}

struct StartFigures {
    double ms = 0;
    double mb = 0;
    double cpuMs = 0;
    double restMs = 0;
};

// Starts `program` (with `mode` as its argument, if any) as a child and reads
// its figures; ms is the time from the fork to its window shown.
bool startOnce(const char* program, const char* mode, StartFigures& figures)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const long long started = bench::monotonicMicroseconds();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(program, program, mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[160] = {};
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer - 1);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    long long shown = 0;
    long resident = 0;
    if (got <= 0
        || std::sscanf(buffer, "%lld %ld %lf %lf", &shown, &resident, &figures.cpuMs,
                       &figures.restMs)
            < 3)
        return false;
    figures.ms = static_cast<double>(shown - started) / 1000.0;
    figures.mb = static_cast<double>(resident) / 1024.0;
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series {
    std::vector<double> ms, mb, cpuMs, restMs;
    void add(const StartFigures& figures)
    {
        ms.push_back(figures.ms);
        mb.push_back(figures.mb);
        cpuMs.push_back(figures.cpuMs);
        restMs.push_back(figures.restMs);
    }
    void print(const char* what) const
    {
        std::printf("%s: median %.1f ms (min %.1f, max %.1f), CPU %.1f ms, %.1f MB\n", what,
                    median(ms), *std::min_element(ms.begin(), ms.end()),
                    *std::max_element(ms.begin(), ms.end()), median(cpuMs), median(mb));
    }
};

double loadAverage()
{
    double load = -1;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1;
        std::fclose(file);
    }
    return load;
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
    const double loadBefore = loadAverage();
    Series program;
    Series hello;
    Series helloHere;
    struct Child {
        const char* program;
        const char* mode;
        Series* series;
    };
    const Child children[] = {{"/proc/self/exe", "--child", &program},
                              {BENCH_HELLO_WINDOW, nullptr, &hello},
                              {"/proc/self/exe", "--hello-child", &helloHere}};
    for (int round = 0; round < rounds; ++round) {
        for (const Child& child : children) {
            StartFigures figures;
            if (!startOnce(child.program, child.mode, figures)) {
                std::fprintf(stderr, "round %d: %s reported nothing\n", round, child.program);
                return 1;
            }
            child.series->add(figures);
        }
    }
    std::printf("platform: %s, rounds: %d, load average %.2f -> %.2f\n",
                std::getenv("QT_QPA_PLATFORM"), rounds, loadBefore, loadAverage());
    program.print("process start to main window's first frame");
    std::printf("  then the rest of the start (icon, folder and information windows): "
                "median %.1f ms\n",
                median(program.restMs));
    hello.print("Qt hello-world window (Qt Widgets alone)");
    helloHere.print("the same label from this binary (the program's libraries loaded)");
    std::printf("program / hello world, medians: %.2f; target <= 2\n",
                median(program.ms) / median(hello.ms));
    return 0;
}
