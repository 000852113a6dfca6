#pragma once

// Writes small placeable Windows metafiles byte by byte for the tests: the
// headers, then one record per call, then the end record.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tarnvell::test {

class MetafileWriter {
public:
    // The frame in metafile units and the units per inch of the placeable header.
    MetafileWriter(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t unitsPerInch);

    // A record of the function with 16-bit parameter words.
    MetafileWriter& record(uint16_t function, std::initializer_list<uint16_t> words);
    MetafileWriter& record(uint16_t function, const std::vector<uint16_t>& words);

    // Common records.
    MetafileWriter& setWindowOrg(int16_t x, int16_t y);
    MetafileWriter& setWindowExt(int16_t width, int16_t height);
    MetafileWriter& setViewportOrg(int16_t x, int16_t y);
    MetafileWriter& setViewportExt(int16_t width, int16_t height);
    MetafileWriter& solidBrush(uint32_t rgb);
    MetafileWriter& hatchedBrush(uint32_t rgb, uint16_t hatch);
    MetafileWriter& pen(uint16_t style, int16_t width, uint32_t rgb);
    // A font in the Shift-JIS character set (128) or another one.
    MetafileWriter& font(int16_t height, uint8_t charset, const std::string& face);
    // A font with every size and style field of the record.
    struct LogicalFont {
        int16_t height = 0; // negative: character height; positive: cell height
        int16_t width = 0; // average character width; 0 for the font's own
        int16_t escapement = 0; // tenths of a degree
        uint16_t weight = 400;
        bool italic = false;
        bool underline = false;
        uint8_t charset = 0;
        std::string face;
    };
    MetafileWriter& font(const LogicalFont& request);
    // A pattern brush of a packed device-independent bitmap (header, colours, bits).
    MetafileWriter& dibPatternBrush(const std::string& dib);
    MetafileWriter& select(uint16_t object);
    MetafileWriter& ellipse(int16_t left, int16_t top, int16_t right, int16_t bottom);
    MetafileWriter& rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom);
    MetafileWriter& polygon(std::initializer_list<std::pair<int16_t, int16_t>> points);
    // Arc, Pie and Chord: the ellipse's bounding box, then the radial start
    // and end points, the curve running counter-clockwise from start to end.
    enum class ArcKind : uint16_t { Arc = 0x0817, Pie = 0x081A, Chord = 0x0830 };
    MetafileWriter& arc(ArcKind kind, int16_t left, int16_t top, int16_t right, int16_t bottom,
                        int16_t xStart, int16_t yStart, int16_t xEnd, int16_t yEnd);
    MetafileWriter& textColor(uint32_t rgb);
    MetafileWriter& setBkMode(uint16_t mode);
    MetafileWriter& setTextAlign(uint16_t align);
    MetafileWriter& textOut(int16_t x, int16_t y, const std::string& bytes);
    // ExtTextOut with the advance of each byte.
    MetafileWriter& extTextOut(int16_t x, int16_t y, const std::string& bytes,
                               const std::vector<int16_t>& advances);

    // The whole file; the object count is the number of objects created.
    std::string bytes() const;

private:
    int16_t m_left, m_top, m_right, m_bottom;
    uint16_t m_unitsPerInch;
    std::vector<std::vector<uint16_t>> m_records; // function, parameters
    uint16_t m_objects = 0;
};

// A packed device-independent bitmap of 1 bit per pixel: rows top first, each
// row a string of '0' and '1' (colour 0 or 1 of the palette).
std::string monochromeDib(const std::vector<std::string>& rows, uint32_t colour0, uint32_t colour1);

// A file of the bytes with the standard header's checksum and lengths intact
// but cut after the given number of bytes.
std::string truncated(const std::string& bytes, size_t keep);

} // namespace tarnvell::test
