/*
 * Builds JPEG photos with EXIF data, in memory or as numbered files. makePhotoSet paints each
 * picture with photoLikePicture and hands it to cameraJpeg, which encodes the picture and its
 * thumbnail, has exifBlock lay out the directories and inserts the result near the start of the
 * JPEG. The functions share no state; random values come from a generator seeded for each picture.
 * Numbers inside the TIFF structure are little-endian, while the JPEG segment length around it is
 * big-endian.
 */
#include "doubles/PhotoFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

namespace tarnvell::test {

namespace {

// The buffer writes straight into bytes. The result starts with the two-byte JPEG start marker,
// which cameraJpeg relies on when it inserts its segment.
QByteArray encodeJpeg(const QImage& picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(picture);
    return bytes;
}

// Low byte first whatever the host's byte order: 0x0112 becomes 12 01.
void put16(QByteArray& out, uint16_t value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void put32(QByteArray& out, uint32_t value)
{
    put16(out, static_cast<uint16_t>(value & 0xFFFF));
    put16(out, static_cast<uint16_t>(value >> 16));
}

// One directory entry of a little-endian TIFF structure.
void entry(QByteArray& out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    put16(out, tag);
    put16(out, type);
    put32(out, count);
    // A single short takes the first two bytes of the four-byte value field and zeros fill the
    // rest. Either way an entry is 12 bytes long, which the offsets in exifBlock count on.
    if (type == 3 && count == 1) {
        put16(out, static_cast<uint16_t>(value));
        put16(out, 0);
    } else {
        put32(out, value);
    }
}

// The TIFF structure of an EXIF block: IFD0 with the orientation, IFD1 with
// the thumbnail.
QByteArray exifBlock(int orientation, const QByteArray& thumbnail)
{
    constexpr uint16_t kShort = 3;
    constexpr uint16_t kLong = 4;
    // The length is given because the literal holds a zero byte, where a plain C string would end.
    QByteArray tiff("II*\0", 4);
    put32(tiff, 8);
    const uint16_t ifd0Entries = orientation > 0 ? 1 : 0;
    put16(tiff, ifd0Entries);
    if (orientation > 0)
        entry(tiff, 0x0112, kShort, 1, static_cast<uint32_t>(orientation));
    // Offsets count from the start of the TIFF data; the 4 is the link field about to be written.
    // With an orientation that is 8 + 2 + 12 + 4 = 26, without one 14.
    const uint32_t ifd1 = static_cast<uint32_t>(tiff.size()) + 4;
    put32(tiff, thumbnail.isEmpty() ? 0 : ifd1);
    if (!thumbnail.isEmpty()) {
        // Skips the entry count, three entries and the closing link: 26 + 42 = 68. Adding an entry
        // means changing both threes, or the thumbnail's offset is wrong.
        const uint32_t data = ifd1 + 2 + 3 * 12 + 4;
        put16(tiff, 3);
        entry(tiff, 0x0103, kShort, 1, 6); // JPEG compression
        entry(tiff, 0x0201, kLong, 1, data);
        entry(tiff, 0x0202, kLong, 1, static_cast<uint32_t>(thumbnail.size()));
        put32(tiff, 0);
        tiff.append(thumbnail);
    }
    return tiff;
}

} // namespace

// The size must not be empty, because the ellipse positions are taken modulo width and height.
QImage photoLikePicture(QSize size, int seed)
{
    QImage picture(size, QImage::Format_RGB32);
    std::mt19937 random(static_cast<unsigned>(seed) * 7919u + 1u);
    auto hue = [&random] { return static_cast<int>(random() % 360); };
    {
        // The block ends the painter before the loop below writes to the pixels directly.
        QPainter painter(&picture);
        QLinearGradient sky(0, 0, size.width(), size.height());
        sky.setColorAt(0, QColor::fromHsv(hue(), 120, 230));
        sky.setColorAt(1, QColor::fromHsv(hue(), 200, 90));
        painter.fillRect(picture.rect(), sky);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 40; ++i) {
            painter.setBrush(QColor::fromHsv(hue(), 160, 60 + static_cast<int>(random() % 180)));
            // From a twelfth to a third of the width: 100 to 400 for a width of 1200. The + 1
            // keeps the divisor above zero for very small pictures.
            const int w = size.width() / 12 + static_cast<int>(random() % static_cast<unsigned>(size.width() / 4 + 1));
            const int h = size.height() / 12 + static_cast<int>(random() % static_cast<unsigned>(size.height() / 4 + 1));
            painter.drawEllipse(static_cast<int>(random() % static_cast<unsigned>(size.width())) - w / 2,
                                static_cast<int>(random() % static_cast<unsigned>(size.height())) - h / 2, w, h);
        }
    }
    // Fine grain as a sensor leaves it: a tile of noise laid over the picture.
    constexpr int kTile = 64;
    int grain[kTile][kTile];
    for (auto& row : grain)
        for (int& value : row)
            value = static_cast<int>(random() % 25) - 12;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const int* noise = grain[y % kTile];
        for (int x = 0; x < size.width(); ++x) {
            const int n = noise[x % kTile];
            const QRgb p = line[x];
            // The same amount goes on all three channels, so the grain changes brightness. Without
            // the clamp, 250 + 12 would wrap round to 6.
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return picture;
}

QByteArray cameraJpeg(const QImage& stored, int orientation, QSize thumbnailSize, int quality,
                      QColor thumbnailColor)
{
    QByteArray thumbnail;
    if (!thumbnailSize.isEmpty()) {
        QImage small(thumbnailSize, QImage::Format_RGB32);
        small.fill(Qt::black);
        if (thumbnailColor.isValid()) {
            small.fill(thumbnailColor);
        } else {
            // The black fill shows as bars where the shapes differ: a square picture in 160 x 120
            // becomes 120 x 120 with 20 black pixels on each side.
            const QImage fitted = stored.scaled(thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPainter(&small).drawImage((thumbnailSize.width() - fitted.width()) / 2,
                                       (thumbnailSize.height() - fitted.height()) / 2, fitted);
        }
        thumbnail = encodeJpeg(small, 85);
    }
    const QByteArray tiff = exifBlock(orientation, thumbnail);
    QByteArray app1("\xFF\xE1", 2);
    // Counts its own two bytes, the six of the Exif header and the TIFF data, but not the marker.
    // It must fit in 16 bits, which limits the thumbnail's size.
    const int length = 2 + 6 + static_cast<int>(tiff.size());
    app1.append(static_cast<char>(length >> 8));
    app1.append(static_cast<char>(length & 0xFF));
    app1.append("Exif\0\0", 6);
    app1.append(tiff);
    QByteArray jpeg = encodeJpeg(stored, quality);
    // Position 2 is just behind the start marker, ahead of the encoder's own segments.
    jpeg.insert(2, app1);
    return jpeg;
}

std::vector<std::string> makePhotoSet(const std::string& folder, int count, QSize size, int distinct)
{
    std::vector<QByteArray> photos;
    for (int i = 0; i < distinct && i < count; ++i) {
        // Pictures 7, 15 and so on are portraits, so fewer than eight distinct pictures give none.
        const bool upright = i % 8 == 7;
        const QImage picture = photoLikePicture(upright ? size.transposed() : size, i);
        // Stored as the sensor saw it: a portrait lies on its side.
        const QImage stored = upright ? picture.transformed(QTransform().rotate(270)) : picture;
        photos.push_back(cameraJpeg(stored, upright ? 6 : 1, QSize(160, 120)));
    }
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/IMG_%04d.jpg", i + 1);
        const std::string path = folder + name;
        QFile file(QString::fromStdString(path));
        // Pictures repeat in turn: 3 distinct ones over 5 files give 0, 1, 2, 0, 1. With a
        // positive count, distinct must be at least 1. A failure returns an empty list but leaves
        // the files already written.
        if (!file.open(QIODevice::WriteOnly) || file.write(photos[static_cast<size_t>(i) % photos.size()]) < 0)
            return {};
        paths.push_back(path);
    }
    return paths;
}

} // namespace tarnvell::test
