#pragma once

// Photos as cameras and phones write them, made on the spot for tests and
// benchmarks: a JPEG with an EXIF block (Orientation and the small EXIF
// thumbnail), and whole folders of large photos.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <string>
#include <vector>

namespace tarnvell::test {

// A picture with the detail of a photo (a gradient, shapes and fine grain, so
// it compresses as a photo does), different for each seed.
QImage photoLikePicture(QSize size, int seed);

// The JPEG file a camera writes of the stored picture: an EXIF block with the
// Orientation tag (0: none) and, unless thumbnailSize is empty, an EXIF
// thumbnail of that size with the picture fitted between black bars, as
// cameras letterbox a 3:2 photo into a 160 x 120 thumbnail. thumbnailColor,
// when valid, fills the thumbnail instead (to tell it apart from the photo).
QByteArray cameraJpeg(const QImage& stored, int orientation, QSize thumbnailSize, int quality = 90,
                      QColor thumbnailColor = QColor());

// count photos named IMG_0001.jpg, IMG_0002.jpg, ... in folder (which must
// exist), each of size pixels with a 160 x 120 EXIF thumbnail; every eighth
// stands on its side (Orientation 6). Only `distinct` different photos are
// encoded and then copied, so a thousand photos of 24 MP take seconds. Returns
// the paths in order.
std::vector<std::string> makePhotoSet(const std::string& folder, int count,
                                      QSize size = QSize(6000, 4000), int distinct = 8);

} // namespace tarnvell::test
