#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarnvell::platform {

// The moment a photo was taken, as the camera wrote it: a wall-clock date and
// time without a time zone, the fraction of that second, and the offset from
// UTC when the camera recorded one.
struct ShootingTime {
    QDate date;
    QTime time; // whole seconds
    int nanoseconds = 0; // from the sub-second digits
    std::optional<int> offsetMinutes;

    // The wall-clock date and time to the second, read as local time.
    QDateTime local() const { return QDateTime(date, time); }
};

// What a photo's EXIF block says about it.
struct PhotoMetadata {
    // DateTimeOriginal, else CreateDate (DateTimeDigitized), with the sub-second
    // and offset tags that belong to the one taken.
    std::optional<ShootingTime> shot;
    std::string make; // as stored, trailing blanks removed
    std::string model;
    // The Orientation tag as stored, 1 to 8; 0 when absent or out of range.
    int orientation = 0;
    // HEIF: the container's own rotation and mirroring are applied by its
    // decoder, and its EXIF orientation only repeats them.
    bool containerOrients = false;

    // How the decoded picture must still be turned to stand upright, as an
    // orientation value (1: as it is).
    int uprightOrientation() const;
    // "Make Model", without the make twice when the model already names it;
    // empty when neither is known.
    std::string camera() const;
};

// The most a metadata read takes from one file, in bytes, however the file is
// damaged: the JPEG segments before its EXIF block, the EXIF block itself, a
// raw file's first directories, or a HEIF file's boxes and EXIF item.
constexpr size_t kMaxMetadataBytes = 4 * 1024 * 1024;

// Reads the EXIF block of a JPEG, a TIFF-based raw file (DNG, CR2, NEF, ARW,
// ORF, RW2, PEF, and plain TIFF) or a HEIC/HEIF file, whatever its name says.
// Opens only a regular file and never blocks on it. A file that cannot be
// opened, is of another kind, is damaged or has no EXIF block gives empty
// metadata; nothing is thrown and nothing is printed.
PhotoMetadata ReadPhotoMetadata(const std::string& path);

// The same from the first bytes of a file held in memory.
PhotoMetadata photoMetadataFromBytes(const uint8_t* data, size_t size);

// The image's own EXIF block (a JPEG APP1 segment's contents after "Exif\0\0",
// which is a TIFF structure).
PhotoMetadata photoMetadataFromExif(const uint8_t* tiff, size_t size);

} // namespace tarnvell::platform
