// Renders metafiles to PNG with the program's own metafile drawing, for the
// contact sheets of sheets.sh: render_wmf <box> <out-dir> <file.wmf>...
// Each picture is fitted into a box of <box> pixels as the preview fits it.
#include "platform/pictures/MetafilePicture.h"
#include "platform/pictures/PictureError.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: render_wmf <box> <out-dir> <file.wmf>...\n");
        return 2;
    }
    const int box = std::atoi(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const QString name = QFileInfo(QString::fromLocal8Bit(argv[i])).completeBaseName();
        const auto start = std::chrono::steady_clock::now();
        try {
            const tarnvell::platform::MetafilePicture picture(argv[i]);
            const QSize size = picture.sizeAt(96);
            if (size.width() <= 0 || size.height() <= 0)
                throw tarnvell::platform::PictureError("no size");
            const QSize fit = size.width() > size.height()
                                  ? QSize(box, std::max(1, size.height() * box / size.width()))
                                  : QSize(std::max(1, size.width() * box / size.height()), box);
            picture.render(fit).save(out + "/" + name + ".png");
        } catch (const std::exception& error) {
            std::printf("refused\t%s\t%s\n", argv[i], error.what());
            continue;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("ms\t%.1f\t%s\n", ms, argv[i]);
    }
    return 0;
}
