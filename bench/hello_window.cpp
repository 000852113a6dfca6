// The Qt hello-world window the start-up benchmark compares the program with:
// one label, linked with Qt Widgets alone. Prints "<monotonic microseconds
// when its first frame was painted> <resident kB> <CPU ms>".
#include "StartTiming.h"

#include <QLabel>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel hello(QStringLiteral("Hello, world"));
    bench::showAndWaitForFirstFrame(hello);
    const long long shown = bench::monotonicMicroseconds();
    std::printf("%lld %ld %.1f\n", shown, bench::residentKilobytes(),
                bench::processCpuMilliseconds());
    return 0;
}
