#include "platform/pictures/JpegPicture.h"

#include "platform/FileOps.h"
#include "platform/pictures/PictureError.h"

#include <csetjmp>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace tarnvell::platform {

namespace {

// libjpeg's error_exit must not return: it jumps back to the guarded call that
// is running. Warnings are counted, not printed; picture data that ends early
// (at the end of the file or at a marker) is an error, not a picture padded
// with grey, which also keeps a tiny file that claims a huge size from being
// decoded as a huge grey picture.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    QByteArray* exif = nullptr; // where the EXIF segment's contents go
    bool exifSeen = false;
};

[[noreturn]] void errorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(errors->jump, 1);
}

void emitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    if (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)
        errorExit(info);
    ++info->err->num_warnings;
}

void outputNothing(j_common_ptr) {}

// libjpeg may not take more than this for one picture (a progressive file keeps
// all its coefficients); a larger claim is refused as an error.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

} // namespace

struct JpegPicture::Decoder {
    std::FILE* file = nullptr;
    QByteArray bytes; // the source when the picture is in memory
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    bool created = false;
    bool started = false;

    ~Decoder()
    {
        if (created)
            jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
    }
};

namespace {

// The guarded steps below hold no C++ objects with destructors, so a longjmp
// out of libjpeg leaves nothing behind.

// Keeps the contents of the first APP1 segment that is an EXIF block and skips
// every other one, so a file of many large segments costs no memory. The
// sources never suspend; running out of data jumps out through errorExit.
boolean readApp1(j_decompress_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    jpeg_source_mgr* source = info->src;
    size_t length = 0;
    for (int i = 0; i < 2; ++i) {
        if (source->bytes_in_buffer == 0 && !source->fill_input_buffer(info))
            return FALSE;
        length = (length << 8) | *source->next_input_byte++;
        --source->bytes_in_buffer;
    }
    size_t remaining = length >= 2 ? length - 2 : 0;
    const bool keep = !errors->exifSeen && errors->exif != nullptr;
    while (remaining > 0) {
        if (source->bytes_in_buffer == 0 && !source->fill_input_buffer(info))
            return FALSE;
        const size_t chunk = std::min(remaining, source->bytes_in_buffer);
        if (keep)
            errors->exif->append(reinterpret_cast<const char*>(source->next_input_byte),
                                 static_cast<qsizetype>(chunk));
        source->next_input_byte += chunk;
        source->bytes_in_buffer -= chunk;
        remaining -= chunk;
    }
    if (keep) {
        static const char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
        if (errors->exif->size() > 6 && std::memcmp(errors->exif->constData(), kExifHeader, 6) == 0) {
            errors->exif->remove(0, 6);
            errors->exifSeen = true;
        } else {
            errors->exif->clear();
        }
    }
    return TRUE;
}

// Reads the header from the file, or from the bytes when there is no file.
bool readHeader(jpeg_decompress_struct& info, ErrorManager& errors, std::FILE* file,
                const QByteArray& bytes, QByteArray& exif, bool& created)
{
    info.err = jpeg_std_error(&errors.base);
    errors.exif = &exif;
    errors.base.error_exit = errorExit;
    errors.base.emit_message = emitMessage;
    errors.base.output_message = outputNothing;
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    created = true;
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    if (file)
        jpeg_stdio_src(&info, file);
    else
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
    jpeg_set_marker_processor(&info, JPEG_APP0 + 1, readApp1);
    return jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
}

// Chooses the smallest scale whose output still covers the wanted size and
// starts the decompression.
bool start(jpeg_decompress_struct& info, ErrorManager& errors, int wantedWidth, int wantedHeight,
           int& denominator)
{
    if (setjmp(errors.jump))
        return false;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    info.dct_method = JDCT_IFAST;
    info.scale_num = 1;
    denominator = 1;
    for (const int candidate : {8, 4, 2}) {
        info.scale_denom = static_cast<unsigned>(candidate);
        jpeg_calc_output_dimensions(&info);
        if (static_cast<int64_t>(info.output_width) >= wantedWidth &&
            static_cast<int64_t>(info.output_height) >= wantedHeight) {
            denominator = candidate;
            break;
        }
    }
    info.scale_denom = static_cast<unsigned>(denominator);
    jpeg_start_decompress(&info);
    return true;
}

// Where decoded rows go: straight into the picture, or summed into the cells of
// a smaller one.
struct RowSink {
    uchar* bits = nullptr; // the picture's first line
    qsizetype bytesPerLine = 0;
    int width = 0; // the picture's size
    int height = 0;
    bool averaging = false;
    const int* column = nullptr; // picture column of each decoded column
    uint32_t* sums = nullptr; // r, g, b, count per picture column
    int currentRow = -1;
};

void flushRow(RowSink& sink)
{
    if (sink.currentRow < 0)
        return;
    uchar* line = sink.bits + sink.bytesPerLine * sink.currentRow;
    for (int x = 0; x < sink.width; ++x) {
        uint32_t* cell = sink.sums + 4 * x;
        const uint32_t count = cell[3] ? cell[3] : 1;
        line[3 * x] = static_cast<uchar>(cell[0] / count);
        line[3 * x + 1] = static_cast<uchar>(cell[1] / count);
        line[3 * x + 2] = static_cast<uchar>(cell[2] / count);
        cell[0] = cell[1] = cell[2] = cell[3] = 0;
    }
}

void rgbOf(const JSAMPLE* sample, int components, bool invertedCmyk, uint32_t rgb[3])
{
    if (components == 4) {
        uint32_t c = sample[0], m = sample[1], y = sample[2], k = sample[3];
        if (!invertedCmyk) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgb[0] = c * k / 255;
        rgb[1] = m * k / 255;
        rgb[2] = y * k / 255;
        return;
    }
    rgb[0] = sample[0];
    rgb[1] = sample[1];
    rgb[2] = sample[2];
}

bool readRows(jpeg_decompress_struct& info, ErrorManager& errors, RowSink& sink)
{
    if (setjmp(errors.jump))
        return false;
    const int components = info.output_components;
    const bool invertedCmyk = info.saw_Adobe_marker;
    const int width = static_cast<int>(info.output_width);
    const int64_t height = info.output_height;
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * static_cast<JDIMENSION>(components), 1);
    while (info.output_scanline < info.output_height) {
        const int64_t y = info.output_scanline;
        jpeg_read_scanlines(&info, row, 1);
        uint32_t rgb[3];
        if (sink.averaging) {
            const int target = static_cast<int>(y * sink.height / height);
            if (target != sink.currentRow) {
                flushRow(sink);
                sink.currentRow = target;
            }
            for (int x = 0; x < width; ++x) {
                rgbOf(row[0] + x * components, components, invertedCmyk, rgb);
                uint32_t* cell = sink.sums + 4 * sink.column[x];
                cell[0] += rgb[0];
                cell[1] += rgb[1];
                cell[2] += rgb[2];
                ++cell[3];
            }
        } else {
            uchar* line = sink.bits + sink.bytesPerLine * y;
            for (int x = 0; x < width; ++x) {
                rgbOf(row[0] + x * components, components, invertedCmyk, rgb);
                line[3 * x] = static_cast<uchar>(rgb[0]);
                line[3 * x + 1] = static_cast<uchar>(rgb[1]);
                line[3 * x + 2] = static_cast<uchar>(rgb[2]);
            }
        }
    }
    if (sink.averaging)
        flushRow(sink);
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

JpegPicture::JpegPicture(const std::string& path) : m_decoder(std::make_unique<Decoder>()), m_path(path)
{
    // Only a regular file, and none larger than any real photo: a FIFO or a
    // device named like a JPEG fails at once.
    constexpr off_t kMaxJpegBytes = 1024LL * 1024 * 1024;
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        throw PictureError(pictureOpenErrorText(path));
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size > kMaxJpegBytes) {
        close(fd);
        throw PictureError(pictureTooLargeErrorText(path));
    }
    m_decoder->file = fdopen(fd, "rb");
    if (!m_decoder->file) {
        close(fd);
        throw PictureError(pictureOpenErrorText(path));
    }
    if (!readHeader(m_decoder->info, m_decoder->errors, m_decoder->file, m_decoder->bytes, m_exif,
                    m_decoder->created))
        throw PictureError(pictureDamagedErrorText(path, "JPEG 画像"));
    m_size = QSize(static_cast<int>(m_decoder->info.image_width),
                   static_cast<int>(m_decoder->info.image_height));
}

JpegPicture::JpegPicture(QByteArray bytes, const std::string& name)
    : m_decoder(std::make_unique<Decoder>()), m_path(name)
{
    m_decoder->bytes = std::move(bytes);
    if (m_decoder->bytes.isEmpty()
        || !readHeader(m_decoder->info, m_decoder->errors, nullptr, m_decoder->bytes, m_exif,
                       m_decoder->created))
        throw PictureError(pictureDamagedErrorText(name, "JPEG 画像"));
    m_size = QSize(static_cast<int>(m_decoder->info.image_width),
                   static_cast<int>(m_decoder->info.image_height));
}

JpegPicture::~JpegPicture() = default;

QImage JpegPicture::decode(QSize wanted)
{
    if (m_decoder->started)
        throw PictureError(pictureDamagedErrorText(m_path, "JPEG 画像"));
    m_decoder->started = true;
    const int wantedWidth = std::max(0, wanted.width());
    const int wantedHeight = std::max(0, wanted.height());
    if (!start(m_decoder->info, m_decoder->errors, wantedWidth, wantedHeight, m_denominator))
        throw PictureError(pictureDamagedErrorText(m_path, "JPEG 画像"));

    const int outputWidth = static_cast<int>(m_decoder->info.output_width);
    const int outputHeight = static_cast<int>(m_decoder->info.output_height);
    const bool averaging = wantedWidth > 0 && wantedHeight > 0 && outputWidth >= wantedWidth &&
                           outputHeight >= wantedHeight;
    const QSize pictureSize = averaging ? QSize(wantedWidth, wantedHeight)
                                        : QSize(outputWidth, outputHeight);
    QImage picture(pictureSize, QImage::Format_RGB888);
    if (picture.isNull())
        throw PictureError(pictureTooLargeErrorText(m_path));

    std::vector<int> column;
    std::vector<uint32_t> sums;
    RowSink sink;
    sink.bits = picture.bits();
    sink.bytesPerLine = picture.bytesPerLine();
    sink.width = pictureSize.width();
    sink.height = pictureSize.height();
    sink.averaging = averaging;
    if (averaging) {
        column.resize(static_cast<size_t>(outputWidth));
        for (int x = 0; x < outputWidth; ++x)
            column[static_cast<size_t>(x)] =
                static_cast<int>(static_cast<int64_t>(x) * wantedWidth / outputWidth);
        sums.assign(static_cast<size_t>(wantedWidth) * 4, 0);
        sink.column = column.data();
        sink.sums = sums.data();
    }
    if (!readRows(m_decoder->info, m_decoder->errors, sink))
        throw PictureError(pictureDamagedErrorText(m_path, "JPEG 画像"));
    return picture;
}

} // namespace tarnvell::platform
