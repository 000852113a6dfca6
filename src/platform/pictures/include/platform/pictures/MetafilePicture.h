#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvell::platform {

// A placeable Windows metafile (.wmf). Loading reads the file and checks its
// headers and records; render() plays it through libwmf's player onto a QImage
// with our own QPainter drawing. Nothing is printed.
class MetafilePicture {
public:
    // Throws PictureError for a file that cannot be opened, is no placeable
    // metafile or is damaged.
    explicit MetafilePicture(const std::string& path);
    // The same from bytes already in memory (the path is for messages only).
    MetafilePicture(std::vector<uint8_t> bytes, const std::string& path);

    // The picture's size in screen pixels at the density (pixels per inch),
    // from the placeable header's frame. A side that comes out 0 or less means
    // the file gives no size.
    QSize sizeAt(int pixelsPerInch) const;

    // The picture drawn over an image of the size, on white. An empty size gives
    // a null image. Throws PictureError when the player gives up.
    QImage render(QSize size) const;

private:
    std::vector<uint8_t> m_bytes;
    std::string m_path;
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
    int m_unitsPerInch = 0;
};

// The logical density of the primary screen (96 without a screen).
int screenPixelsPerInch();

} // namespace tarnvell::platform
