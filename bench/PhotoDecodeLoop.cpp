/*
 * Measures how fast libjpeg alone can turn JPEG photos into thumbnails, as a figure to hold other
 * code against. Worker threads take photo indices from an atomic counter, and each photo gets its
 * own file handle, decompressor and thumbnail buffer. The decoder first tries the thumbnail
 * embedded in the photo by calling itself on those bytes, and goes on with the photo if that is
 * too narrow. The threads share just the index and the outcome counters, which are read after the
 * join.
 */
#include "PhotoDecodeLoop.h"

#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <libexif/exif-data.h>

namespace tarnvell::bench {

namespace {

struct Errors {
    // Must stay the first member: libjpeg hands back a pointer to it, which jumpOut casts to the
    // whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}

// Decodes the JPEG (from the file, or from memory when file is null) at the
// scale, every row read and dropped; the decoded width, 0 on an error. With
// exifThumbnail, a photo's EXIF thumbnail is decoded instead when it is at
// least edge wide, and left in exifThumbnail (which is emptied otherwise).
// No C++ object lives in the frames libjpeg may jump out of.
unsigned decode(std::FILE* file, const unsigned char* bytes, unsigned long size, unsigned denominator,
                int edge, std::vector<unsigned char>* exifThumbnail)
{
    jpeg_decompress_struct info;
    Errors errors;
    info.err = jpeg_std_error(&errors.base);
    // libjpeg's default handler ends the process, so one bad photo would stop the benchmark.
    errors.base.error_exit = jumpOut;
    errors.base.output_message = [](j_common_ptr) {};
    if (setjmp(errors.jump)) {
        // Reached by longjmp from any later libjpeg error; destroying the decompressor also frees
        // the saved markers and the row buffer.
        jpeg_destroy_decompress(&info);
        return 0;
    }
    jpeg_create_decompress(&info);
    if (file)
        jpeg_stdio_src(&info, file);
    else
        jpeg_mem_src(&info, bytes, size);
    // libjpeg drops APP1 segments unless asked before the header is read.
    if (exifThumbnail)
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (exifThumbnail) {
        for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
            // APP1 may hold other data such as XMP, so the identifier is checked; the length test
            // comes first because memcmp reads six bytes.
            if (marker->data_length <= 6 || std::memcmp(marker->data, "Exif\0\0", 6) != 0)
                continue;
            ExifData* exif = exif_data_new_from_data(marker->data, marker->data_length);
            // Copied out before the unref below frees libexif's data.
            if (exif && exif->data && exif->size > 0)
                exifThumbnail->assign(exif->data, exif->data + exif->size);
            if (exif)
                exif_data_unref(exif);
            break;
        }
        if (!exifThumbnail->empty()) {
            // The thumbnail's size decides whether the photo is decoded at all.
            const unsigned width =
                decode(nullptr, exifThumbnail->data(), exifThumbnail->size(), 1, 0, nullptr);
            if (width >= static_cast<unsigned>(edge)) {
                jpeg_destroy_decompress(&info);
                return width;
            }
            exifThumbnail->clear();
        }
    }
    info.scale_num = 1;
    info.scale_denom = denominator;
    info.dct_method = JDCT_IFAST;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // Sized after jpeg_start_decompress, which settles the output width; at 1/8 a 6000-pixel row
    // becomes 750 pixels, or 2250 bytes.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    const unsigned width = info.output_width;
    jpeg_destroy_decompress(&info);
    return width;
}

} // namespace

double onThreads(int count, int threads, const std::function<void(int)>& work)
{
    std::atomic<int> next{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // Each worker overshoots once before stopping: 3 items on 2 threads leave the counter
            // at 5.
            for (int i = next++; i < count; i = next++)
                work(i);
        });
    // The workers hold references to this frame's locals, so they must end before it returns.
    for (std::thread& worker : workers)
        worker.join();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

DecodeLoopResult bareDecodeLoop(const std::vector<std::string>& photos, int edge, int threads)
{
    DecodeLoopResult result;
    std::atomic<int> exifThumbnails{0};
    std::atomic<int> scaled{0};
    std::atomic<int> failed{0};
    result.milliseconds = onThreads(static_cast<int>(photos.size()), threads, [&](int i) {
        std::FILE* file = std::fopen(photos[static_cast<size_t>(i)].c_str(), "rb");
        if (!file) {
            ++failed;
            return;
        }
        std::vector<unsigned char> thumbnail;
        const unsigned width = decode(file, nullptr, 0, 8, edge, &thumbnail);
        std::fclose(file);
        if (width == 0)
            ++failed;
        else if (!thumbnail.empty())
            ++exifThumbnails;
        else
            ++scaled;
    });
    result.exifThumbnails = exifThumbnails;
    result.scaledDecodes = scaled;
    result.failed = failed;
    return result;
}

} // namespace tarnvell::bench
