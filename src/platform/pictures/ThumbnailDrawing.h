#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnvell::platform::thumbnails {

// What a file holds, by its first bytes, else by its extension.
enum class PictureKind { None, Jpeg, Png, Gif, WebP, Tiff, Bmp, Wmf, Heif, Raw };

struct FileKind {
    PictureKind kind = PictureKind::None;
    std::string label; // as a plain tile shows it: "JPEG", "HEIC", "CR2", "TXT", ...
    std::string mimeType; // empty when not a picture
};

// The kind of the file at path from its first bytes (head may be empty when
// the file cannot be read) and its name.
FileKind kindOf(const std::string& path, const uint8_t* head, size_t size);

// The picture of an open regular file of this kind, upright, fitting a box of
// edge x edge pixels; null when it cannot be drawn. Never throws.
QImage drawPicture(const FileKind& kind, const std::string& path, int fd, uint64_t fileSize,
                   int edge);

// The decoders of the thumbnail maker that read an open regular file (the
// maker has opened it without blocking and checked its size). Each gives the
// picture upright, fitting a box of edge x edge pixels without enlarging it
// more than the decoder's own output allows, or a null image when the file
// cannot be drawn. None throws.

// HEIC, HEIF and AVIF through libheif, loaded by name when the first such file
// is met; without the library every such file gives a null image. The file's
// own thumbnail image when it covers the edge, else the primary image.
QImage drawHeif(int fd, uint64_t fileSize, int edge);

// A camera raw file's embedded preview, through LibRaw.
QImage drawRaw(int fd, uint64_t fileSize, int edge);

// The size a picture of this size takes in a box of edge x edge pixels: the
// longer side edge, the other in proportion (at least 1); never larger than
// the picture itself.
QSize fitInto(QSize picture, int edge);

// The picture brought down to fit the box (smoothly); as it is when it fits.
QImage shrinkToFit(const QImage& picture, int edge);

} // namespace tarnvell::platform::thumbnails
