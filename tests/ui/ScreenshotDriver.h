#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace tarnvell::test {

// For the screenshot drivers run by hand under Xvfb or a headless Wayland
// compositor: lets the windows paint, then saves the whole screen to the file
// (on X11 with ImageMagick's import, on Wayland with weston's screenshooter,
// which writes into its working folder). True when the picture was written.
inline bool saveScreen(const char* target)
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
    const QString file = QString::fromLocal8Bit(target);
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return QProcess::execute(QStringLiteral("import"),
                                 {QStringLiteral("-window"), QStringLiteral("root"), file})
            == 0;
    QTemporaryDir shots;
    QProcess shooter;
    shooter.setWorkingDirectory(shots.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    // The compositor answers while this program keeps drawing.
    while (!shooter.waitForFinished(20))
        QApplication::processEvents();
    const QStringList written = QDir(shots.path()).entryList({QStringLiteral("*.png")});
    if (written.isEmpty())
        return false;
    QFile::remove(file);
    return QFile::copy(shots.filePath(written.front()), file);
}

} // namespace tarnvell::test
