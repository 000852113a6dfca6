// The Qt hello-world window the start-up benchmark compares the program with:
// one label, linked with Qt Widgets alone. Prints "<monotonic microseconds
// when its first frame was painted> <resident kB> <CPU ms>".
#include "StartTiming.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return bench::showHelloWorldAndReport();
}
