#include "platform/pictures/BitmapPicture.h"

#include "platform/pictures/PictureError.h"

#include <QFile>
#include <QImageReader>

namespace tarnvell::platform {

BitmapPicture::BitmapPicture(const std::string& path)
{
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw PictureError(pictureOpenErrorText(path));
    QImageReader reader(&file, "bmp");
    reader.setAutoTransform(false);
    const QSize declared = reader.size();
    if (!declared.isValid())
        throw PictureError(pictureDamagedErrorText(path, "ビットマップ画像"));
    // Qt's reader refuses pictures above its allocation limit; say so plainly.
    const qint64 bytes = static_cast<qint64>(declared.width()) * declared.height() * 4;
    if (bytes > static_cast<qint64>(QImageReader::allocationLimit()) * 1024 * 1024)
        throw PictureError(pictureTooLargeErrorText(path));
    if (!reader.read(&m_image) || m_image.isNull())
        throw PictureError(pictureDamagedErrorText(path, "ビットマップ画像"));
}

} // namespace tarnvell::platform
