/*
 * Makes a picture with known colours, encodes pictures in memory and compares colours. Both
 * encoders share encode(), which throws when Qt cannot write the format, so a test never goes on
 * with empty bytes.
 */
#include "support/PictureFixtures.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstdlib>
#include <stdexcept>

namespace tarnvell::test {

QImage twoColourPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // An odd width gives blue the extra column: of 5 columns, 0 and 1 are red.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            picture.setPixelColor(x, y, Qt::red);
    return picture;
}

namespace {

std::string encode(const QImage& picture, const char* format, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(picture))
        throw std::runtime_error("cannot encode the test picture");
    return buffer.data().toStdString();
}

} // namespace

std::string jpegBytes(const QImage& picture, int quality)
{
    return encode(picture, "jpeg", quality);
}

std::string bmpBytes(const QImage& picture)
{
    // Quality -1 leaves the choice to Qt's writer.
    return encode(picture, "bmp", -1);
}

bool closeColour(QColor a, QColor b, int tolerance)
{
    // The limit itself fails: a difference of 40 is not close at tolerance 40. Alpha is ignored.
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance &&
           std::abs(a.blue() - b.blue()) < tolerance;
}

} // namespace tarnvell::test
