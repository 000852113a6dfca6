// The thumbnail maker and the desktop's shared thumbnail cache: a picture a
// file manager, an image viewer or Tarnvell itself already made is read from
// the cache; any other is drawn from the file and written there by the cache's
// rules (every key the readers check, a temporary renamed into place,
// readable by the owner alone), so the next program to ask finds it.
#include "platform/pictures/Thumbnails.h"

#include "platform/FileOps.h"
#include "platform/pictures/ThumbnailDrawing.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string_view>
#include <utility>
#include <vector>
#include <zlib.h>

#ifndef TARNVELL_VERSION
#define TARNVELL_VERSION "0"
#endif

namespace tarnvell::platform {

namespace {

using thumbnails::FileKind;
using thumbnails::PictureKind;

// Files larger than this are not drawn (the JPEG, bitmap and metafile readers
// keep their own, equal or lower limits).
constexpr int64_t kMaxPictureBytes = 1024LL * 1024 * 1024;
// A cached thumbnail larger than this is none of the cache's sizes: ignored.
constexpr int64_t kMaxCachedBytes = 16LL * 1024 * 1024;
constexpr int kMaxCachedSide = 2048;

constexpr std::array<ThumbnailSize, 4> kSizes = {ThumbnailSize{"normal", 128}, ThumbnailSize{"large", 256},
                                                 ThumbnailSize{"x-large", 512},
                                                 ThumbnailSize{"xx-large", 1024}};

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The path made absolute and free of ".", ".." and doubled slashes, without
// looking at the file system: the path as a file manager names the file.
std::string absoluteClean(const std::string& path)
{
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char* current = getcwd(nullptr, 0);
        full = std::string(current ? current : "") + "/" + path;
        std::free(current);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string clean;
    for (const std::string& part : parts)
        clean += "/" + part;
    return clean.empty() ? "/" : clean;
}

bool isInside(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
        && (folder == "/" || path[folder.size()] == '/');
}

std::string realPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// The cache never holds thumbnails of its own thumbnails.
bool isInsideCache(const std::string& cleanPath, const std::string& cacheFolder)
{
    const std::string cleanCache = absoluteClean(cacheFolder);
    if (isInside(cleanPath, cleanCache))
        return true;
    const std::string realCache = realPath(cleanCache);
    return !realCache.empty() && isInside(realPath(cleanPath), realCache);
}

// --- Cache entries -----------------------------------------------------------

void appendBigEndian32(QByteArray& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

using Keys = std::vector<std::pair<QByteArray, QByteArray>>;

void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    appendBigEndian32(png, static_cast<uint32_t>(data.size()));
    const qsizetype start = png.size();
    png.append(type, 4);
    png.append(data);
    appendBigEndian32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + start),
                                                         static_cast<uInt>(png.size() - start))));
}

// The pixels as a zlib stream of PNG rows, each through the Sub filter (the
// difference from the pixel to the left) and zlib's run-length strategy: on a
// photo's thumbnail that is smaller than zlib's default levels give on the
// plain rows, at a third of their time. Each thread keeps its compressor, so
// a thumbnail costs no large allocation.
QByteArray compressedRows(const QImage& picture, bool alpha)
{
    struct Compressor {
        z_stream stream{};
        bool ready = false;
        Compressor() { ready = deflateInit2(&stream, 1, Z_DEFLATED, 15, 6, Z_RLE) == Z_OK; }
        ~Compressor()
        {
            if (ready)
                deflateEnd(&stream);
        }
    };
    thread_local Compressor compressor;
    if (!compressor.ready || deflateReset(&compressor.stream) != Z_OK)
        return {};
    const int channels = alpha ? 4 : 3;
    const qsizetype rowBytes = 1 + static_cast<qsizetype>(picture.width()) * channels;
    QByteArray rows(rowBytes * picture.height(), Qt::Uninitialized);
    for (int y = 0; y < picture.height(); ++y) {
        auto* out = reinterpret_cast<uint8_t*>(rows.data() + rowBytes * y);
        *out++ = 1; // the Sub filter
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb left = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = line[x];
            *out++ = static_cast<uint8_t>(qRed(pixel) - qRed(left));
            *out++ = static_cast<uint8_t>(qGreen(pixel) - qGreen(left));
            *out++ = static_cast<uint8_t>(qBlue(pixel) - qBlue(left));
            if (alpha)
                *out++ = static_cast<uint8_t>(qAlpha(pixel) - qAlpha(left));
            left = pixel;
        }
    }
    QByteArray compressed(static_cast<qsizetype>(deflateBound(&compressor.stream, static_cast<uLong>(rows.size()))),
                          Qt::Uninitialized);
    z_stream& stream = compressor.stream;
    stream.next_in = reinterpret_cast<Bytef*>(rows.data());
    stream.avail_in = static_cast<uInt>(rows.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        return {};
    compressed.truncate(static_cast<qsizetype>(stream.total_out));
    return compressed;
}

// The picture as an 8-bit RGB (or RGBA) PNG file whose keys stand in plain
// tEXt chunks before the picture data, where every reader of the cache finds
// them.
QByteArray pngWithKeys(const QImage& image, const Keys& keys)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage picture = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QByteArray rows = compressedRows(picture, alpha);
    if (picture.isNull() || rows.isEmpty())
        return {};
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    appendBigEndian32(header, static_cast<uint32_t>(picture.width()));
    appendBigEndian32(header, static_cast<uint32_t>(picture.height()));
    header.append(static_cast<char>(8)); // bits per sample
    header.append(static_cast<char>(alpha ? 6 : 2)); // RGBA or RGB
    header.append(3, '\0'); // deflate, adaptive filtering, no interlace
    appendChunk(png, "IHDR", header);
    for (const auto& [key, value] : keys)
        appendChunk(png, "tEXt", key + '\0' + value);
    appendChunk(png, "IDAT", rows);
    appendChunk(png, "IEND", {});
    return png;
}

// Creates the folder and any missing folder above it, each readable by the
// owner alone; folders already there keep their permissions.
bool makeFolders(const std::string& folder)
{
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash)))
        return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Writes the entry as the cache asks: a temporary in the same folder, owner
// read and write only, renamed over the old entry once complete. A cache that
// cannot be written is no error: the picture is simply not kept.
void writeEntry(const std::string& folder, const std::string& name, const QImage& picture,
                const Keys& keys)
{
    const QByteArray png = pngWithKeys(picture, keys);
    if (png.isEmpty() || !makeFolders(folder))
        return;
    std::string temporary = folder + "/" + name + ".tarnvell-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return;
    bool written = fchmod(fd, 0600) == 0;
    for (qsizetype done = 0; written && done < png.size();) {
        const ssize_t wrote = write(fd, png.constData() + done, static_cast<size_t>(png.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        written = wrote > 0;
        done += wrote > 0 ? wrote : 0;
    }
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), (folder + "/" + name).c_str()) != 0)
        unlink(temporary.c_str());
}

// The entry's picture when it is a valid thumbnail of the file as it is now:
// the URI it names is the file's, and it was made from the file at its
// present modification time (and length, when the entry records one).
QImage readEntry(const std::string& file, const QByteArray& uri, const struct stat& info)
{
    const int fd = OpenRegularFileForReading(file);
    if (fd < 0)
        return {};
    QFile entry;
    if (!entry.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return {};
    }
    if (entry.size() > kMaxCachedBytes)
        return {};
    QImageReader reader(&entry, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxCachedSide || size.height() > kMaxCachedSide)
        return {};
    QImage picture;
    if (!reader.read(&picture))
        return {};
    // The keys may also follow the picture data: read them from the whole file.
    bool mtimeRead = false;
    const qlonglong mtime = picture.text(QStringLiteral("Thumb::MTime")).trimmed().toLongLong(&mtimeRead);
    if (picture.text(QStringLiteral("Thumb::URI")).toUtf8() != uri || !mtimeRead
        || mtime != static_cast<qlonglong>(info.st_mtime))
        return {};
    const QString length = picture.text(QStringLiteral("Thumb::Size"));
    if (!length.isEmpty() && length.trimmed().toLongLong() != static_cast<qlonglong>(info.st_size))
        return {};
    return picture;
}

// A picture the window can draw at once.
QImage forDrawing(const QImage& picture)
{
    if (picture.isNull())
        return picture;
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

Thumbnail make(const std::string& path, int edgePixels, const std::string& cacheFolder)
{
    Thumbnail thumbnail;
    const Descriptor file(OpenRegularFileForReading(path));
    struct stat info {};
    if (file.get() < 0 || fstat(file.get(), &info) != 0) {
        thumbnail.typeLabel = thumbnails::kindOf(path, nullptr, 0).label;
        return thumbnail;
    }
    uint8_t head[64] = {};
    const ssize_t got = pread(file.get(), head, sizeof head, 0);
    const FileKind kind = thumbnails::kindOf(path, head, got > 0 ? static_cast<size_t>(got) : 0);
    thumbnail.typeLabel = kind.label;
    if (edgePixels <= 0)
        return thumbnail;
    const ThumbnailSize size = thumbnailSizeFor(edgePixels);

    const std::string cleanPath = absoluteClean(path);
    const bool cached = !cacheFolder.empty() && !isInsideCache(cleanPath, cacheFolder);
    const std::string uri = cached ? thumbnailUri(cleanPath) : std::string();
    const std::string name = cached ? thumbnailFileName(uri) : std::string();
    const std::string failFolder = cacheFolder + "/" + thumbnailFailFolder();
    if (cached) {
        // Any program's thumbnail serves, of any file (a video's, a document's),
        // from the size asked or a larger one.
        for (const ThumbnailSize& candidate : kSizes) {
            if (candidate.edge < size.edge)
                continue;
            const QImage picture = readEntry(cacheFolder + "/" + candidate.folder + "/" + name,
                                             QByteArray::fromStdString(uri), info);
            if (!picture.isNull()) {
                thumbnail.image = forDrawing(thumbnails::shrinkToFit(picture, edgePixels));
                thumbnail.fromCache = true;
                return thumbnail;
            }
        }
        if (kind.kind != PictureKind::None
            && !readEntry(failFolder + "/" + name, QByteArray::fromStdString(uri), info).isNull()) {
            thumbnail.fromCache = true;
            return thumbnail;
        }
    }
    if (kind.kind == PictureKind::None)
        return thumbnail;

    const QImage picture = info.st_size <= kMaxPictureBytes
        ? thumbnails::drawPicture(kind, path, file.get(), static_cast<uint64_t>(info.st_size), size.edge)
        : QImage();
    const QImage drawable = forDrawing(picture);
    if (cached) {
        Keys keys = {{"Thumb::URI", QByteArray::fromStdString(uri)},
                     {"Thumb::MTime", QByteArray::number(static_cast<qlonglong>(info.st_mtime))},
                     {"Thumb::Size", QByteArray::number(static_cast<qlonglong>(info.st_size))}};
        if (!kind.mimeType.empty())
            keys.emplace_back("Thumb::Mimetype", QByteArray::fromStdString(kind.mimeType));
        keys.emplace_back("Software", QByteArray("Tarnvell " TARNVELL_VERSION));
        if (!drawable.isNull()) {
            writeEntry(cacheFolder + "/" + size.folder, name, drawable, keys);
        } else {
            QImage empty(1, 1, QImage::Format_ARGB32);
            empty.fill(Qt::transparent);
            writeEntry(failFolder, name, empty, keys);
        }
    }
    thumbnail.image = thumbnails::shrinkToFit(drawable, edgePixels);
    return thumbnail;
}

} // namespace

Thumbnail makeThumbnail(const std::string& path, int edgePixels)
{
    return makeThumbnail(path, edgePixels, desktopThumbnailFolder());
}

Thumbnail makeThumbnail(const std::string& path, int edgePixels, const std::string& cacheFolder)
{
    try {
        return make(path, edgePixels, cacheFolder);
    } catch (...) {
        // Out of memory for a picture or a name: a plain tile.
        Thumbnail thumbnail;
        try {
            thumbnail.typeLabel = thumbnails::kindOf(path, nullptr, 0).label;
        } catch (...) {
        }
        return thumbnail;
    }
}

std::string desktopThumbnailFolder()
{
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (cache.startsWith('/'))
        return cache.toStdString() + "/thumbnails";
    return qgetenv("HOME").toStdString() + "/.cache/thumbnails";
}

ThumbnailSize thumbnailSizeFor(int edgePixels)
{
    for (const ThumbnailSize& size : kSizes)
        if (edgePixels <= size.edge)
            return size;
    return kSizes.back();
}

std::string thumbnailUri(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto plain = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || std::string_view("-_.!~*'()/$&+,:=@").find(static_cast<char>(c)) != std::string_view::npos;
    };
    std::string uri = "file://";
    for (const char c : absoluteClean(path)) {
        const auto byte = static_cast<unsigned char>(c);
        if (plain(byte)) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        }
    }
    return uri;
}

std::string thumbnailFileName(const std::string& uri)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5)
               .toHex()
               .toStdString()
        + ".png";
}

std::string thumbnailFailFolder()
{
    return "fail/tarnvell-" TARNVELL_VERSION;
}

} // namespace tarnvell::platform
