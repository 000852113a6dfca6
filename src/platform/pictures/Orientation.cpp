#include "platform/pictures/Orientation.h"

#include <QTransform>

namespace tarnvell::platform {

QSize uprightSize(QSize stored, int orientation)
{
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

QImage uprightImage(const QImage& stored, int orientation)
{
    // Qt turns clockwise for positive angles (y grows downwards).
    const auto turned = [&stored](int degrees) {
        return stored.transformed(QTransform().rotate(degrees));
    };
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return turned(180);
    case 4:
        return stored.mirrored(false, true);
    case 5: // across the top-left to bottom-right diagonal
        return turned(90).mirrored(true, false);
    case 6:
        return turned(90);
    case 7: // across the other diagonal
        return turned(90).mirrored(false, true);
    case 8:
        return turned(270);
    default:
        return stored;
    }
}

} // namespace tarnvell::platform
