#include "platform/pictures/BitmapPicture.h"

#include "platform/FileOps.h"
#include "platform/pictures/PictureError.h"

#include <QFile>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace tarnvell::platform {

namespace {

// Far above any real bitmap, and above what the reader would decode.
constexpr qint64 kMaxBitmapBytes = 1024LL * 1024 * 1024;

uint32_t le(const QByteArray& bytes, int at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Qt's reader gives back a partial picture for a file cut short; an
// uncompressed bitmap must hold all the rows its header promises.
bool holdsAllRows(const QByteArray& head, qint64 fileSize)
{
    if (head.size() < 30)
        return false;
    const uint32_t headerSize = le(head, 14, 4);
    const qint64 offset = le(head, 10, 4);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bits = 0;
    uint32_t compression = 0;
    if (headerSize == 12) {
        width = le(head, 18, 2);
        height = le(head, 20, 2);
        bits = le(head, 24, 2);
    } else {
        if (head.size() < 34)
            return false;
        width = static_cast<int32_t>(le(head, 18, 4));
        height = static_cast<int32_t>(le(head, 22, 4));
        bits = le(head, 28, 2);
        compression = le(head, 30, 4);
    }
    // Run-length data is stored bottom-up only; a top-down header over it
    // is a damaged file (Qt would show it upside down).
    if ((compression == 1 || compression == 2) && height < 0)
        return false;
    if (compression != 0 && compression != 3)
        return true; // run-length data: Qt's reader checks it as it goes
    // Divide rather than multiply: a header may claim sizes whose product
    // overflows any integer.
    const int64_t stride = (std::llabs(width) * bits + 31) / 32 * 4;
    if (offset > fileSize)
        return false;
    return stride == 0 || std::llabs(height) <= (fileSize - offset) / stride;
}

// Many writers leave the fourth byte of a 32-bit bitmap zero: such a picture
// has no transparency at all, and the system shows it opaque.
void makeOpaqueWithoutAlpha(QImage& image)
{
    if (!image.hasAlphaChannel())
        return;
    image.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 0)
                return;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

} // namespace

BitmapPicture::BitmapPicture(const std::string& path)
{
    // Only a regular file: a FIFO or a device named like a bitmap fails at once.
    const int fd = OpenRegularFileForReading(path);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            close(fd);
        throw PictureError(pictureOpenErrorText(path));
    }
    if (file.size() > kMaxBitmapBytes)
        throw PictureError(pictureTooLargeErrorText(path));
    if (!holdsAllRows(file.peek(64), file.size()))
        throw PictureError(pictureDamagedErrorText(path, "ビットマップ画像"));
    QImageReader reader(&file, "bmp");
    reader.setAutoTransform(false);
    QSize declared = reader.size();
    // Qt reports a top-down bitmap's height as its header stores it, negative;
    // the reader still decodes it the right way up.
    declared.setHeight(std::abs(declared.height()));
    if (!declared.isValid())
        throw PictureError(pictureDamagedErrorText(path, "ビットマップ画像"));
    // Qt's reader refuses pictures above its allocation limit; say so plainly.
    const qint64 bytes = static_cast<qint64>(declared.width()) * declared.height() * 4;
    if (bytes > static_cast<qint64>(QImageReader::allocationLimit()) * 1024 * 1024)
        throw PictureError(pictureTooLargeErrorText(path));
    if (!reader.read(&m_image) || m_image.isNull())
        throw PictureError(pictureDamagedErrorText(path, "ビットマップ画像"));
    makeOpaqueWithoutAlpha(m_image);
}

} // namespace tarnvell::platform
