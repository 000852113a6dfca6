#pragma once

#include <QApplication>
#include <QProcess>
#include <QTest>

namespace tarnvell::test {

// For the screenshot drivers run by hand under Xvfb: lets the windows paint,
// then saves the whole screen to the file. True when the picture was written.
inline bool saveScreen(const char* target)
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
    return QProcess::execute(QStringLiteral("import"),
                             {QStringLiteral("-window"), QStringLiteral("root"),
                              QString::fromLocal8Bit(target)})
        == 0;
}

} // namespace tarnvell::test
