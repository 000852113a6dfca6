#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <string>

namespace tarnvell::platform {

// A JPEG file read through libjpeg. Opening reads the header alone, which gives
// the width and height; decode() then decodes the picture once, at the smallest
// DCT scale (1/8, 1/4, 1/2 or 1/1) that still covers the wanted size, and
// averages it down to that size while it streams, so a large photo never exists
// at full size in memory. Every libjpeg failure, a file that ends early
// included, is a PictureError; nothing is printed.
class JpegPicture {
public:
    // Throws PictureError when the file cannot be opened or has no valid header.
    explicit JpegPicture(const std::string& path);
    // The same over a JPEG held in memory (a photo's EXIF thumbnail, a raw
    // file's preview); the name is for messages only.
    JpegPicture(QByteArray bytes, const std::string& name);
    ~JpegPicture();
    JpegPicture(const JpegPicture&) = delete;
    JpegPicture& operator=(const JpegPicture&) = delete;

    QSize size() const { return m_size; }

    // The TIFF structure of the picture's EXIF segment (the APP1 segment that
    // starts with "Exif\0\0", after those six bytes); empty when there is none.
    const QByteArray& exifBlock() const { return m_exif; }

    // The picture at the wanted size (for a wanted size that has a 0 side or
    // exceeds the picture, at the decoded size, for the viewer to stretch).
    // Decodes once; throws PictureError for damaged data.
    QImage decode(QSize wanted);

    // The DCT scale denominator decode() used (1, 2, 4 or 8).
    int scaleDenominator() const { return m_denominator; }

private:
    struct Decoder;
    std::unique_ptr<Decoder> m_decoder;
    std::string m_path;
    QSize m_size;
    QByteArray m_exif;
    int m_denominator = 1;
};

} // namespace tarnvell::platform
