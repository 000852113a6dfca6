#pragma once

#include <QImage>
#include <QSize>

namespace tarnvell::platform {

// An EXIF orientation value (1 to 8) says how the stored picture must be
// turned and mirrored to stand upright; 5 to 8 swap its width and height.
// Any other value is taken as 1.

// The upright size of a picture stored at this size.
QSize uprightSize(QSize stored, int orientation);

// The stored picture turned upright.
QImage uprightImage(const QImage& stored, int orientation);

} // namespace tarnvell::platform
