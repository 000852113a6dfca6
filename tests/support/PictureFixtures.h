#pragma once

#include <QColor>
#include <QImage>

#include <string>

namespace tarnvell::test {

// A picture of the size: left half red, right half blue, so scaling and
// orientation can be checked by pixel.
QImage twoColourPicture(int width, int height);

// The picture encoded as JPEG or BMP bytes by Qt's writers.
std::string jpegBytes(const QImage& picture, int quality = 90);
std::string bmpBytes(const QImage& picture);

// True when the colours differ by less than the tolerance in each channel.
bool closeColour(QColor a, QColor b, int tolerance = 40);

} // namespace tarnvell::test
