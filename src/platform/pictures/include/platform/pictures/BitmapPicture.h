#pragma once

#include <QImage>
#include <QSize>

#include <string>

namespace tarnvell::platform {

// A Windows bitmap (.bmp) read through Qt's BMP reader, whatever else the file
// may look like: a file that is no bitmap is an error, as it is for the
// framework's bitmap class.
class BitmapPicture {
public:
    // Reads the whole picture; throws PictureError for a file that cannot be
    // opened, is no bitmap, is damaged or too large to hold.
    explicit BitmapPicture(const std::string& path);

    QSize size() const { return m_image.size(); }
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

} // namespace tarnvell::platform
