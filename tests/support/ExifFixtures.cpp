/*
 * Builds the bytes of a small TIFF structure holding EXIF tags, and puts such a structure into a
 * JPEG. exifTiff first gathers the wanted tags in two entry lists, then works out the offsets from
 * the list sizes, and only then writes IFD0, the EXIF directory and the values too long for an
 * entry. Its numbers go through TiffWriter, which applies the byte order picked from the header.
 * jpegWithExif takes the finished string as it is and wraps the segment around it.
 */
#include "support/ExifFixtures.h"

#include <cstdint>
#include <vector>

namespace tarnvell::test {

namespace {

class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian) : m_bigEndian(bigEndian) {}
    void put16(std::string& out, uint32_t value) const
    {
        const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
        if (m_bigEndian)
            out += {bytes[1], bytes[0]};
        else
            out += {bytes[0], bytes[1]};
    }
    void put32(std::string& out, uint32_t value) const
    {
        if (m_bigEndian) {
            put16(out, value >> 16);
            put16(out, value & 0xFFFF);
        } else {
            put16(out, value & 0xFFFF);
            put16(out, value >> 16);
        }
    }

private:
    bool m_bigEndian;
};

struct Entry {
    uint16_t tag;
    uint16_t type; // 2 ASCII, 3 SHORT, 4 LONG
    std::string text;
    uint32_t number = 0;
};

} // namespace

std::string exifTiff(const ExifFields& fields, TiffHeader header)
{
    const bool bigEndian = header == TiffHeader::Motorola;
    const TiffWriter w(bigEndian);
    std::string out;
    switch (header) {
    case TiffHeader::Intel:
    case TiffHeader::Canon:
        out = std::string("II*\0", 4);
        break;
    case TiffHeader::Motorola:
        out = std::string("MM\0*", 4);
        break;
    case TiffHeader::Olympus:
        out = "IIRO";
        break;
    case TiffHeader::Panasonic:
        out = std::string("IIU\0", 4);
        break;
    }
    // The "CR" mark and the raw directory's offset add 8 bytes to Canon's header, so IFD0 starts
    // at 16 there.
    const uint32_t firstIfd = header == TiffHeader::Canon ? 16 : 8;
    w.put32(out, firstIfd);
    if (header == TiffHeader::Canon) {
        out += std::string("CR\2\0", 4);
        w.put32(out, 0);
    }

    std::vector<Entry> ifd0;
    std::vector<Entry> exif;
    auto text = [](std::vector<Entry>& ifd, uint16_t tag, const std::string& value) {
        if (!value.empty())
            ifd.push_back({tag, 2, value});
    };
    text(ifd0, 0x010F, fields.make);
    text(ifd0, 0x0110, fields.model);
    if (fields.orientation != 0)
        ifd0.push_back({0x0112, 3, {}, static_cast<uint32_t>(fields.orientation)});
    text(exif, 0x9003, fields.dateTimeOriginal);
    text(exif, 0x9004, fields.createDate);
    text(exif, 0x9011, fields.offsetTimeOriginal);
    text(exif, 0x9291, fields.subSecTimeOriginal);
    // Has to stay the last entry: back() fills in its number, and TIFF wants a directory's tags in
    // ascending order.
    ifd0.push_back({0x8769, 4, {}, 0}); // the EXIF pointer, filled below

    auto ifdSize = [](const std::vector<Entry>& ifd) {
        // Entry count, 12 bytes per entry, next directory's offset: 3 entries take 2 + 36 + 4 = 42
        // bytes.
        return static_cast<uint32_t>(2 + ifd.size() * 12 + 4);
    };
    const uint32_t exifOffset = firstIfd + ifdSize(ifd0);
    ifd0.back().number = exifOffset;
    uint32_t dataOffset = exifOffset + ifdSize(exif);
    std::string data;
    auto writeIfd = [&](const std::vector<Entry>& ifd) {
        w.put16(out, static_cast<uint32_t>(ifd.size()));
        for (const Entry& entry : ifd) {
            w.put16(out, entry.tag);
            w.put16(out, entry.type);
            if (entry.type == 2) {
                const std::string value = entry.text + '\0';
                w.put32(out, static_cast<uint32_t>(value.size()));
                // Up to four bytes sit in the entry itself: "12" counts 3 with its terminator and
                // gets one more zero.
                if (value.size() <= 4) {
                    out += value + std::string(4 - value.size(), '\0');
                } else {
                    // Both directories share data, so its size so far tells where this value will
                    // start.
                    w.put32(out, dataOffset + static_cast<uint32_t>(data.size()));
                    data += value;
                    // TIFF values begin at even offsets; the pad byte is not part of the count.
                    if (data.size() % 2)
                        data += '\0';
                }
            } else if (entry.type == 3) {
                w.put32(out, 1);
                // A SHORT fills the first half of the four-byte field in either byte order: 6 is
                // 00 06 00 00 in Motorola order.
                w.put16(out, entry.number);
                w.put16(out, 0);
            } else {
                w.put32(out, 1);
                w.put32(out, entry.number);
            }
        }
        w.put32(out, 0);
    };
    writeIfd(ifd0);
    writeIfd(exif);
    return out + data;
}

std::string jpegWithExif(const std::string& jpeg, const std::string& tiff)
{
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the marker, and is big-endian whatever
    // the TIFF's order. It has 16 bits, so the payload may have at most 65533 bytes.
    const size_t length = payload.size() + 2;
    std::string segment = "\xFF\xE1";
    segment += static_cast<char>((length >> 8) & 0xFF);
    segment += static_cast<char>(length & 0xFF);
    // The JPEG needs at least its two marker bytes, or substr(2) throws.
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

} // namespace tarnvell::test
