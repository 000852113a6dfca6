// Camera raw thumbnails: the preview the camera embeds in the raw file, found
// and extracted by LibRaw (the raw data itself is never decoded).
#include "platform/pictures/ThumbnailDrawing.h"

#include "platform/pictures/JpegPicture.h"
#include "platform/pictures/Orientation.h"

#include <libraw/libraw.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace tarnvell::platform::thumbnails {

namespace {

// LibRaw reads through this from the descriptor the maker opened (never again
// by name, so nothing can swap a FIFO in between).
class DescriptorStream : public LibRaw_abstract_datastream {
public:
    DescriptorStream(int fd, uint64_t size) : m_size(static_cast<INT64>(size))
    {
        // Closing the FILE closes its descriptor, so it gets a duplicate and the caller's fd stays
        // open. Both share one file offset, though: hence the rewind below, and reading here moves
        // the caller's position too.
        const int own = dup(fd);
        if (own >= 0) {
            m_file = fdopen(own, "rb");
            if (m_file == nullptr)
                close(own);
            else
                std::rewind(m_file);
        }
    }
    ~DescriptorStream() override
    {
        if (m_file != nullptr)
            std::fclose(m_file);
    }
    DescriptorStream(const DescriptorStream&) = delete;
    DescriptorStream& operator=(const DescriptorStream&) = delete;

    int valid() override { return m_file != nullptr; }
    int read(void* out, size_t size, size_t count) override
    {
        // Counts whole items, as fread does, not bytes.
        return static_cast<int>(std::fread(out, size, count, m_file));
    }
    int seek(INT64 offset, int whence) override { return fseeko(m_file, offset, whence); }
    INT64 tell() override { return ftello(m_file); }
    INT64 size() override { return m_size; }
    int get_char() override { return getc_unlocked(m_file); }
    char* gets(char* text, int size) override { return std::fgets(text, size, m_file); }
    int scanf_one(const char* format, void* value) override
    {
        return std::fscanf(m_file, format, value);
    }
    int eof() override { return std::feof(m_file); }
    // JPEG 2000 raw data (a few old Red files) is never needed for a preview.
    void* make_jas_stream() override { return nullptr; }

private:
    // Null when dup or fdopen failed. The reading methods use it unchecked, so valid() has to be
    // asked first, as drawRaw does.
    std::FILE* m_file = nullptr;
    INT64 m_size;
};

// LibRaw's own handlers print to stderr.
void ignoreDataError(void*, const char*, const int) {}
void ignoreMemoryError(void*, const char*, const char*) {}

// LibRaw's flip code as an EXIF orientation value.
int orientationOfFlip(int flip)
{
    // The code is a set of bits: 1 mirrors left to right, 2 top to bottom, 4 swaps rows and
    // columns. So 3 is a half turn, and 6 (4 + 2) a quarter turn clockwise, EXIF 6.
    switch (flip) {
    case 1: return 2;
    case 3: return 3;
    case 2: return 4;
    case 4: return 5;
    case 6: return 6;
    case 7: return 7;
    case 5: return 8;
    default: return 1;
    }
}

} // namespace

QImage drawRaw(int fd, uint64_t fileSize, int edge)
{
    // Declared before the LibRaw object, which keeps a pointer to it, so that it is destroyed
    // last.
    DescriptorStream stream(fd, fileSize);
    if (!stream.valid())
        return {};
    const auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->set_dataerror_handler(ignoreDataError, nullptr);
    raw->set_memerror_handler(ignoreMemoryError, nullptr);
    if (raw->open_datastream(&stream) != LIBRAW_SUCCESS || raw->unpack_thumb() != LIBRAW_SUCCESS)
        return {};
    int error = 0;
    // LibRaw allocates this block, so its own dcraw_clear_mem has to free it.
    const std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> preview(
        raw->dcraw_make_mem_thumb(&error), LibRaw::dcraw_clear_mem);
    if (!preview || error != LIBRAW_SUCCESS)
        return {};
    const int orientation = orientationOfFlip(raw->imgdata.sizes.flip);
    QImage stored;
    if (preview->type == LIBRAW_IMAGE_JPEG) {
        try {
            JpegPicture jpeg(QByteArray(reinterpret_cast<const char*>(preview->data),
                                        static_cast<qsizetype>(preview->data_size)),
                             "preview");
            // The fit is worked out on the upright size and turned back to the stored axes. With
            // orientation 6 and edge 256, a stored 1600x1200 is 1200x1600 upright, fits as 192x256
            // and is asked for as 256x192.
            stored = jpeg.decode(uprightSize(fitInto(uprightSize(jpeg.size(), orientation), edge),
                                             orientation));
        } catch (...) {
            return {};
        }
    } else if (preview->type == LIBRAW_IMAGE_BITMAP && preview->bits == 8
               && (preview->colors == 3 || preview->colors == 1)) {
        const int width = preview->width;
        const int height = preview->height;
        const qsizetype stride = static_cast<qsizetype>(width) * preview->colors;
        // The rows are packed, so 160x120 in 3 colours needs 480 * 120 = 57600 bytes; with less,
        // QImage would read past the block.
        if (width <= 0 || height <= 0 || static_cast<uint64_t>(stride) * height > preview->data_size)
            return {};
        // QImage only wraps the preview's memory, which is freed on return; copy() gives the
        // picture its own pixels.
        stored = QImage(preview->data, width, height, stride,
                        preview->colors == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8)
                     .copy();
    }
    if (stored.isNull())
        return {};
    return shrinkToFit(uprightImage(stored, orientation), edge);
}

} // namespace tarnvell::platform::thumbnails
