#pragma once

#include <string>

namespace tarnvell::test {

// The tags a fixture's EXIF block holds; empty texts and orientation 0 are left out.
struct ExifFields {
    std::string dateTimeOriginal; // "YYYY:MM:DD HH:MM:SS"
    std::string subSecTimeOriginal;
    std::string offsetTimeOriginal;
    std::string createDate; // DateTimeDigitized
    std::string make;
    std::string model;
    int orientation = 0;
};

// How the TIFF structure starts: the byte order and the magic number the
// raw formats put in place of TIFF's 42.
enum class TiffHeader {
    Intel, // II*\0: TIFF, DNG, NEF, ARW, PEF; CR2 adds "CR" after the header
    Motorola, // MM\0*
    Canon, // II*\0 then "CR\2\0" and the raw directory's offset
    Olympus, // IIRO
    Panasonic, // IIU\0
};

// A TIFF structure with IFD0 (Make, Model, Orientation, the EXIF pointer) and
// the EXIF directory (dates, sub-seconds, offset), as a raw file's start or a
// JPEG's EXIF block.
std::string exifTiff(const ExifFields& fields, TiffHeader header = TiffHeader::Intel);

// The JPEG with an APP1 EXIF segment holding the TIFF structure, put right
// after its start marker.
std::string jpegWithExif(const std::string& jpeg, const std::string& tiff);

} // namespace tarnvell::test
