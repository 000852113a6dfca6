#pragma once

// Shared set-up of the picture fuzz targets: an offscreen application (fonts
// and image readers need one) and a scratch file for the loaders that read
// from a path, as the preview does.

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tarnvell::fuzz {

inline void startApplication()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "*=false", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    // Fontconfig reads its configuration once, on the first font asked for,
    // and keeps it for the process: do it here, not inside the first input,
    // so the leak checker sees only what one input leaves behind.
    for (const char* family : {"IPAPGothic", "DejaVu Sans"}) {
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(12);
        QImage image(16, 16, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(0, 12, QStringLiteral("A\u65E5"));
    }
    (void)QFontDatabase::families();
}

// Writes the input to this process's scratch file and returns its path.
inline std::string scratchFile(const uint8_t* data, size_t size, const char* extension)
{
    static const std::string path = [extension] {
        std::string name = "/tmp/tarnvell-fuzz-" + std::to_string(getpid()) + extension;
        static std::string removeAtExit;
        removeAtExit = name;
        std::atexit([] { std::remove(removeAtExit.c_str()); });
        return name;
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

} // namespace tarnvell::fuzz
