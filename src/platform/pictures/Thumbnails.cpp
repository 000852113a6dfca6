#include "platform/pictures/Thumbnails.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace tarnvell::platform {

Thumbnail makeThumbnail(const std::string& path, int edgePixels)
{
    Thumbnail thumbnail;
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    thumbnail.typeLabel = QFileInfo(name).suffix().toUpper().toStdString();
    if (!QFileInfo(name).isFile())
        return thumbnail;
    QImageReader reader(name);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(edgePixels, edgePixels, Qt::KeepAspectRatio));
    thumbnail.image = reader.read();
    return thumbnail;
}

} // namespace tarnvell::platform
