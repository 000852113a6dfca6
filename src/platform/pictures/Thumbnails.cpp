// The thumbnail maker and the desktop's shared thumbnail cache: a picture a
// file manager, an image viewer or Tarnvell itself already made is read from
// the cache; any other is drawn from the file and written there by the cache's
// rules (every key the readers check, a temporary renamed into place,
// readable by the owner alone), so the next program to ask finds it.
#include "platform/pictures/Thumbnails.h"

#include "platform/FileOps.h"
#include "platform/pictures/ThumbnailDrawing.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string_view>
#include <utility>
#include <vector>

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

uint32_t crc32(const char* data, size_t size, uint32_t crc = 0)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> values{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            values[n] = c;
        }
        return values;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void appendBigEndian32(QByteArray& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

using Keys = std::vector<std::pair<QByteArray, QByteArray>>;

// The picture as a PNG file whose keys stand in plain tEXt chunks right after
// the header, where every reader of the cache looks for them.
QByteArray pngWithKeys(const QImage& picture, const Keys& keys)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture))
        return {};
    constexpr qsizetype kAfterHeader = 8 + 4 + 4 + 13 + 4; // signature, IHDR
    if (png.size() < kAfterHeader || png.mid(12, 4) != "IHDR")
        return {};
    QByteArray chunks;
    for (const auto& [key, value] : keys) {
        QByteArray body = "tEXt" + key;
        body.append('\0');
        body.append(value);
        appendBigEndian32(chunks, static_cast<uint32_t>(body.size() - 4));
        chunks.append(body);
        appendBigEndian32(chunks, crc32(body.constData(), static_cast<size_t>(body.size())));
    }
    png.insert(kAfterHeader, chunks);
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
