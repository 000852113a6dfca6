// The one headless test main: every test binary runs on the offscreen platform
// with a private runtime folder, a fixed time zone and the Japanese locale, so no
// test depends on the machine it runs on. Fixtures that need another locale set
// it themselves and put it back.
#include "support/TestEnvironment.h"

#include <QLocale>
#include <gtest/gtest.h>

#ifdef TARNVELL_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv)
{
    tarnvell::test::prepareProcessEnvironment();
    TestApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// x265, the HEVC encoder the thumbnail tests make HEIC files with, keeps a few
// blocks to the end of the process; the program itself never encodes. Read by
// LeakSanitizer in the sanitizer build, unused otherwise.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libx265.so\n";
}
