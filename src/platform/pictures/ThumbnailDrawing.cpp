// The thumbnail maker's decoders: which one a file needs, and the ones that
// are not libheif's or LibRaw's. The limits on damaged, huge and odd files
// are the preview's: the JPEG, bitmap and metafile classes guard themselves,
// and every other file is read only from the descriptor the maker opened.
#include "platform/pictures/ThumbnailDrawing.h"

#include "platform/PhotoMetadata.h"
#include "platform/pictures/BitmapPicture.h"
#include "platform/pictures/JpegPicture.h"
#include "platform/pictures/MetafilePicture.h"
#include "platform/pictures/Orientation.h"

#include <QFile>
#include <QImageReader>
#include <QRect>

#include <libexif/exif-data.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace tarnvell::platform::thumbnails {

namespace {

// Camera raw formats LibRaw reads, by extension, with their desktop MIME types.
struct RawFormat {
    const char* extension;
    const char* mimeType;
};
constexpr std::array kRawFormats = {
    RawFormat{"cr2", "image/x-canon-cr2"},        RawFormat{"cr3", "image/x-canon-cr3"},
    RawFormat{"crw", "image/x-canon-crw"},        RawFormat{"nef", "image/x-nikon-nef"},
    RawFormat{"nrw", "image/x-nikon-nrw"},        RawFormat{"arw", "image/x-sony-arw"},
    RawFormat{"srf", "image/x-sony-srf"},         RawFormat{"sr2", "image/x-sony-sr2"},
    RawFormat{"dng", "image/x-adobe-dng"},        RawFormat{"orf", "image/x-olympus-orf"},
    RawFormat{"rw2", "image/x-panasonic-rw2"},    RawFormat{"rwl", "image/x-panasonic-rw2"},
    RawFormat{"pef", "image/x-pentax-pef"},       RawFormat{"raf", "image/x-fuji-raf"},
    RawFormat{"srw", "image/x-samsung-srw"},      RawFormat{"3fr", "image/x-dcraw"},
    RawFormat{"iiq", "image/x-dcraw"},            RawFormat{"kdc", "image/x-kodak-kdc"},
    RawFormat{"dcr", "image/x-kodak-dcr"},        RawFormat{"mrw", "image/x-minolta-mrw"},
    RawFormat{"erf", "image/x-epson-erf"},        RawFormat{"mos", "image/x-dcraw"},
    RawFormat{"x3f", "image/x-sigma-x3f"},
};

std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

const RawFormat* rawFormat(const std::string& extension)
{
    for (const RawFormat& format : kRawFormats)
        if (extension == format.extension)
            return &format;
    return nullptr;
}

bool startsWith(const uint8_t* head, size_t size, const char* magic, size_t length, size_t at = 0)
{
    return size >= at + length && std::memcmp(head + at, magic, length) == 0;
}

FileKind heifKind(const std::string& extension, bool avif)
{
    if (avif || extension == "avif")
        return {PictureKind::Heif, "AVIF", "image/avif"};
    if (extension == "heif" || extension == "hif")
        return {PictureKind::Heif, "HEIF", "image/heif"};
    return {PictureKind::Heif, "HEIC", "image/heic"};
}

FileKind rawKind(const std::string& extension, const char* label)
{
    if (const RawFormat* format = rawFormat(extension))
        return {PictureKind::Raw, upper(extension), format->mimeType};
    return {PictureKind::Raw, label, "image/x-dcraw"};
}

// The kind the first bytes show; None when they show no kind the maker knows.
FileKind kindOfContents(const uint8_t* head, size_t size, const std::string& extension)
{
    if (startsWith(head, size, "\xFF\xD8\xFF", 3))
        return {PictureKind::Jpeg, "JPEG", "image/jpeg"};
    if (startsWith(head, size, "\x89PNG\r\n\x1A\n", 8))
        return {PictureKind::Png, "PNG", "image/png"};
    if (startsWith(head, size, "GIF87a", 6) || startsWith(head, size, "GIF89a", 6))
        return {PictureKind::Gif, "GIF", "image/gif"};
    if (startsWith(head, size, "RIFF", 4) && startsWith(head, size, "WEBP", 4, 8))
        return {PictureKind::WebP, "WEBP", "image/webp"};
    if (startsWith(head, size, "\xD7\xCD\xC6\x9A", 4))
        return {PictureKind::Wmf, "WMF", "image/x-wmf"};
    if (startsWith(head, size, "FUJIFILMCCD-RAW", 15))
        return rawKind(extension, "RAF");
    if (startsWith(head, size, "IIRO", 4) || startsWith(head, size, "IIRS", 4)
        || startsWith(head, size, "MMOR", 4))
        return rawKind(extension, "ORF");
    if (startsWith(head, size, "IIU\0", 4))
        return rawKind(extension, "RW2");
    if (startsWith(head, size, "ftyp", 4, 4)) {
        if (startsWith(head, size, "crx ", 4, 8))
            return rawKind(extension, "CR3");
        for (const char* brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"})
            if (startsWith(head, size, brand, 4, 8))
                return heifKind(extension, false);
        if (startsWith(head, size, "avif", 4, 8) || startsWith(head, size, "avis", 4, 8))
            return heifKind(extension, true);
    }
    if (startsWith(head, size, "II*\0", 4) || startsWith(head, size, "MM\0*", 4)) {
        // DNG, CR2, NEF, ARW, PEF and other raw files are TIFF files too.
        if (rawFormat(extension))
            return rawKind(extension, "");
        return {PictureKind::Tiff, "TIFF", "image/tiff"};
    }
    if (startsWith(head, size, "BM", 2) && size >= 18) {
        // "BM" and one of the bitmap header sizes Windows and OS/2 write.
        const uint32_t header = head[14] | (head[15] << 8) | (head[16] << 16) | (uint32_t(head[17]) << 24);
        for (const uint32_t known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u})
            if (header == known)
                return {PictureKind::Bmp, "BMP", "image/bmp"};
    }
    return {};
}

// The kind a file's extension names, for a file whose bytes show none (empty,
// damaged, or unreadable): it is still that kind of picture, one that cannot
// be drawn.
FileKind kindOfExtension(const std::string& extension)
{
    if (extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "jfif")
        return {PictureKind::Jpeg, "JPEG", "image/jpeg"};
    if (extension == "png")
        return {PictureKind::Png, "PNG", "image/png"};
    if (extension == "gif")
        return {PictureKind::Gif, "GIF", "image/gif"};
    if (extension == "webp")
        return {PictureKind::WebP, "WEBP", "image/webp"};
    if (extension == "tif" || extension == "tiff")
        return {PictureKind::Tiff, "TIFF", "image/tiff"};
    if (extension == "bmp")
        return {PictureKind::Bmp, "BMP", "image/bmp"};
    if (extension == "wmf")
        return {PictureKind::Wmf, "WMF", "image/x-wmf"};
    if (extension == "heic" || extension == "heif" || extension == "hif" || extension == "avif")
        return heifKind(extension, false);
    if (rawFormat(extension))
        return rawKind(extension, "");
    return {PictureKind::None, upper(extension), ""};
}

// The photo's EXIF thumbnail, cut to the photo's proportions (a camera puts a
// 3:2 photo into a 4:3 thumbnail between black bars), in the photo's stored
// orientation; null when there is none, it is damaged or it is not the shape
// of the photo. atLeast: the size it must cover to be used.
QImage exifThumbnail(const QByteArray& exif, QSize photo, QSize atLeast)
{
    if (exif.isEmpty())
        return {};
    QByteArray block("Exif\0\0", 6);
    block.append(exif);
    const std::unique_ptr<ExifData, decltype(&exif_data_unref)> data(exif_data_new(), exif_data_unref);
    if (!data)
        return {};
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(block.constData()),
                        static_cast<unsigned>(block.size()));
    if (data->data == nullptr || data->size == 0)
        return {};
    try {
        JpegPicture thumbnail(QByteArray(reinterpret_cast<const char*>(data->data),
                                         static_cast<qsizetype>(data->size)),
                              "EXIF thumbnail");
        const QSize size = thumbnail.size();
        if (size.isEmpty())
            return {};
        // Where the bars are cut, two more rows or columns go: the JPEG blocks
        // along a bar's edge carry some of its black.
        constexpr int kEdge = 2;
        const double photoShape = double(photo.width()) / photo.height();
        const double shape = double(size.width()) / size.height();
        QRect area(QPoint(0, 0), size);
        if (shape > photoShape * 1.01) {
            const int width = static_cast<int>(std::lround(size.height() * photoShape)) - 2 * kEdge;
            area = QRect((size.width() - width) / 2, 0, width, size.height());
        } else if (shape < photoShape / 1.01) {
            const int height = static_cast<int>(std::lround(size.width() / photoShape)) - 2 * kEdge;
            area = QRect(0, (size.height() - height) / 2, size.width(), height);
        }
        // Bars wider than a 4:3 frame around a 16:9 photo: not a thumbnail of
        // this photo (perhaps of the photo before a crop).
        if (area.isEmpty()
            || int64_t(area.width()) * area.height() * 10 < int64_t(size.width()) * size.height() * 7)
            return {};
        if (area.width() < atLeast.width() || area.height() < atLeast.height())
            return {};
        const QImage whole = thumbnail.decode(size);
        return area == whole.rect() ? whole : whole.copy(area);
    } catch (...) {
        return {};
    }
}

QImage drawJpeg(const std::string& path, int edge)
{
    JpegPicture jpeg(path);
    const QSize stored = jpeg.size();
    if (stored.isEmpty())
        return {};
    const QByteArray& exif = jpeg.exifBlock();
    const int orientation = exif.isEmpty()
        ? 1
        : photoMetadataFromExif(reinterpret_cast<const uint8_t*>(exif.constData()),
                                static_cast<size_t>(exif.size()))
              .uprightOrientation();
    const QSize wanted = uprightSize(fitInto(uprightSize(stored, orientation), edge), orientation);
    QImage picture = exifThumbnail(exif, stored, wanted);
    if (picture.isNull()) {
        try {
            picture = jpeg.decode(wanted);
        } catch (...) {
            // The photo's data is damaged: its thumbnail, however small, is
            // still better than none.
            picture = exifThumbnail(exif, stored, QSize());
            if (picture.isNull())
                throw;
        }
    }
    // The photo's proportions decide the size, whichever source drew it.
    picture = uprightImage(picture, orientation);
    const QSize size = uprightSize(wanted, orientation);
    return picture.size() == size || picture.width() < size.width() || picture.height() < size.height()
        ? picture
        : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// PNG, GIF, WebP and TIFF through Qt's readers (the first frame or page),
// turned as the file says; Qt's allocation limit refuses a picture too large
// to hold.
QImage drawWithQt(int fd, const char* format, int edge)
{
    if (lseek(fd, 0, SEEK_SET) != 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    QImageReader reader(&file, format);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(fitInto(size, edge));
    QImage picture;
    if (!reader.read(&picture))
        return {};
    return shrinkToFit(picture, edge);
}

QImage drawMetafile(const std::string& path, int edge)
{
    const MetafilePicture metafile(path);
    // Only the shape counts: a drawing is sharp at any size.
    const QSize own = metafile.sizeAt(96);
    if (own.width() <= 0 || own.height() <= 0)
        return {};
    return metafile.render(own.scaled(edge, edge, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
}

} // namespace

QSize fitInto(QSize picture, int edge)
{
    const int64_t width = picture.width();
    const int64_t height = picture.height();
    if (width <= 0 || height <= 0 || edge <= 0)
        return {};
    if (width <= edge && height <= edge)
        return picture;
    if (width >= height)
        return QSize(edge, static_cast<int>(std::max<int64_t>(1, (height * edge + width / 2) / width)));
    return QSize(static_cast<int>(std::max<int64_t>(1, (width * edge + height / 2) / height)), edge);
}

QImage shrinkToFit(const QImage& picture, int edge)
{
    if (picture.isNull())
        return picture;
    const QSize fit = fitInto(picture.size(), edge);
    if (fit == picture.size())
        return picture;
    return picture.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

FileKind kindOf(const std::string& path, const uint8_t* head, size_t size)
{
    const std::string extension = lowerExtension(path);
    FileKind kind = kindOfContents(head, size, extension);
    return kind.kind == PictureKind::None ? kindOfExtension(extension) : kind;
}

QImage drawPicture(const FileKind& kind, const std::string& path, int fd, uint64_t fileSize, int edge)
{
    try {
        switch (kind.kind) {
        case PictureKind::Jpeg:
            return drawJpeg(path, edge);
        case PictureKind::Png:
            return drawWithQt(fd, "png", edge);
        case PictureKind::Gif:
            return drawWithQt(fd, "gif", edge);
        case PictureKind::WebP:
            return drawWithQt(fd, "webp", edge);
        case PictureKind::Tiff:
            return drawWithQt(fd, "tiff", edge);
        case PictureKind::Bmp:
            return shrinkToFit(BitmapPicture(path).image(), edge);
        case PictureKind::Wmf:
            return drawMetafile(path, edge);
        case PictureKind::Heif:
            return drawHeif(fd, fileSize, edge);
        case PictureKind::Raw:
            return drawRaw(fd, fileSize, edge);
        case PictureKind::None:
            break;
        }
    } catch (...) {
        // A picture error, or memory for a picture: a plain tile.
    }
    return {};
}

} // namespace tarnvell::platform::thumbnails
