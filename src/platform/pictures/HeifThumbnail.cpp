// HEIC, HEIF and AVIF thumbnails through libheif. Like the photo metadata
// reader, the library (and the video decoders it brings) is loaded by name when
// the first such file is met, so the program's start never pays for it.
#include "platform/pictures/ThumbnailDrawing.h"

#include "platform/Libheif.h"

#include <memory>
#include <unistd.h>

namespace tarnvell::platform::thumbnails {

namespace {

// The largest primary image decoded whole when a file has no thumbnail image
// large enough: about 512 MB of pixels, as for a JPEG's decoder.
constexpr int64_t kMaxDecodedPixels = 128LL * 1024 * 1024;
// No side of any image in the file may be longer (libheif refuses the file).
constexpr int kMaxSide = 32768;


// libheif reads the boxes and the coded data it needs through these, from the
// descriptor the maker opened.
struct Stream {
    int fd;
    int64_t size;
    int64_t position = 0;
};

int64_t streamPosition(void* stream)
{
    return static_cast<Stream*>(stream)->position;
}

int streamRead(void* data, size_t size, void* stream)
{
    auto* s = static_cast<Stream*>(stream);
    auto* out = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(s->fd, out + done, size - done, s->position + static_cast<int64_t>(done));
        if (got <= 0)
            return 1;
        done += static_cast<size_t>(got);
    }
    s->position += static_cast<int64_t>(size);
    return 0;
}

int streamSeek(int64_t position, void* stream)
{
    auto* s = static_cast<Stream*>(stream);
    if (position < 0 || position > s->size)
        return 1;
    s->position = position;
    return 0;
}

heif_reader_grow_status streamWaitForSize(int64_t target, void* stream)
{
    return target >= 0 && target <= static_cast<Stream*>(stream)->size
        ? heif_reader_grow_status_size_reached
        : heif_reader_grow_status_size_beyond_eof;
}

struct HandleRelease {
    void operator()(heif_image_handle* handle) const { libheif().handleRelease(handle); }
};
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

// The image decoded to 8-bit RGB(A), with the container's rotation and
// mirroring applied by libheif; null when it cannot be decoded.
QImage decode(const heif_image_handle* handle)
{
    const Libheif& heif = libheif();
    const int64_t pixels = static_cast<int64_t>(heif.handleWidth(handle)) * heif.handleHeight(handle);
    if (pixels <= 0 || pixels > kMaxDecodedPixels)
        return {};
    const bool alpha = heif.handleHasAlpha(handle) != 0;
    heif_image* decoded = nullptr;
    if (heif.decodeImage(handle, &decoded, heif_colorspace_RGB,
                         alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code
        != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_image, decltype(heif.imageRelease)> image(decoded, heif.imageRelease);
    const int width = heif.imageWidth(decoded, heif_channel_interleaved);
    const int height = heif.imageHeight(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif.planeReadonly(decoded, heif_channel_interleaved, &stride);
    if (plane == nullptr || width <= 0 || height <= 0 || stride <= 0)
        return {};
    // The plane belongs to libheif's image: copy it out before that goes.
    return QImage(plane, width, height, stride,
                  alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
        .copy();
}

} // namespace

QImage drawHeif(int fd, uint64_t fileSize, int edge)
{
    const Libheif& heif = libheif();
    if (!heif.loaded)
        return {};
    static const heif_reader reader = {1, streamPosition, streamRead, streamSeek, streamWaitForSize};
    Stream stream{fd, static_cast<int64_t>(fileSize)};
    const std::unique_ptr<heif_context, decltype(heif.contextFree)> context(heif.contextAlloc(),
                                                                             heif.contextFree);
    if (!context)
        return {};
    heif.setMaximumImageSizeLimit(context.get(), kMaxSide);
    if (heif.readFromReader(context.get(), &reader, &stream, nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* primaryHandle = nullptr;
    if (heif.primaryImageHandle(context.get(), &primaryHandle).code != heif_error_Ok)
        return {};
    const Handle primary(primaryHandle);
    const QSize wanted = fitInto(QSize(heif.handleWidth(primary.get()), heif.handleHeight(primary.get())),
                                 edge);

    // A phone stores a small thumbnail image beside the photo: the smallest
    // one that still covers the tile is decoded instead of the photo.
    const int count = heif.numberOfThumbnails(primary.get());
    if (count > 0 && count <= 16) {
        heif_item_id ids[16];
        const int listed = heif.thumbnailIds(primary.get(), ids, count);
        Handle best;
        for (int i = 0; i < listed; ++i) {
            heif_image_handle* thumbnailHandle = nullptr;
            if (heif.thumbnail(primary.get(), ids[i], &thumbnailHandle).code != heif_error_Ok)
                continue;
            Handle candidate(thumbnailHandle);
            const int width = heif.handleWidth(candidate.get());
            const int height = heif.handleHeight(candidate.get());
            if (width < wanted.width() || height < wanted.height())
                continue;
            if (!best || int64_t(width) * height
                    < int64_t(heif.handleWidth(best.get())) * heif.handleHeight(best.get()))
                best = std::move(candidate);
        }
        if (best) {
            const QImage image = decode(best.get());
            if (!image.isNull())
                return shrinkToFit(image, edge);
        }
    }
    const QImage image = decode(primary.get());
    return image.isNull() ? image : shrinkToFit(image, edge);
}

} // namespace tarnvell::platform::thumbnails
