/*
 * Assembles a placeable Windows metafile in memory, and a packed 1-bit bitmap that can serve as
 * its pattern brush. The drawing methods turn their arguments into 16-bit words and pass them to
 * record(), which stores them in call order and counts created objects. Nothing is serialised
 * until bytes(), which needs the complete list to work out the sizes in the header. Numbers are
 * written low byte first by put16 and put32.
 */
#include "support/MetafileWriter.h"

#include <algorithm>

namespace tarnvell::test {

namespace {

void put16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, uint32_t v)
{
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

uint16_t lo(uint32_t v)
{
    return static_cast<uint16_t>(v & 0xFFFF);
}

uint16_t hi(uint32_t v)
{
    return static_cast<uint16_t>(v >> 16);
}

// Keeps the bit pattern of a signed coordinate: -1 becomes 0xFFFF.
uint16_t w(int16_t v)
{
    return static_cast<uint16_t>(v);
}

// Bytes as little-endian words, the last one padded with a zero byte.
void appendWords(std::vector<uint16_t>& words, const std::string& bytes)
{
    // An odd length still gives a full last word: "abc" becomes 0x6261 and 0x0063.
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const auto low = static_cast<uint8_t>(bytes[i]);
        const auto high = i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : uint8_t{0};
        words.push_back(static_cast<uint16_t>(low | (high << 8)));
    }
}

} // namespace

MetafileWriter::MetafileWriter(int16_t left, int16_t top, int16_t right, int16_t bottom,
                               uint16_t unitsPerInch)
    : m_left(left), m_top(top), m_right(right), m_bottom(bottom), m_unitsPerInch(unitsPerInch)
{
}

MetafileWriter& MetafileWriter::record(uint16_t function, std::initializer_list<uint16_t> words)
{
    // Naming the vector type picks the other overload; passing words on unchanged would call this
    // one again.
    return record(function, std::vector<uint16_t>(words));
}

// Stores the function number followed by the parameters. The record's size field is left to
// bytes(), so callers give parameter words only.
MetafileWriter& MetafileWriter::record(uint16_t function, const std::vector<uint16_t>& words)
{
    std::vector<uint16_t> r{function};
    r.insert(r.end(), words.begin(), words.end());
    m_records.push_back(r);
    // Pens, brushes, fonts and DIB pattern brushes take a place in the metafile's object table. A
    // new kind of creating record has to be added here, or the header's object count comes out too
    // low.
    if (function == 0x02FA || function == 0x02FC || function == 0x02FB || function == 0x0142)
        ++m_objects;
    return *this;
}

MetafileWriter& MetafileWriter::setWindowOrg(int16_t x, int16_t y)
{
    // Metafile records hold parameters in the reverse order of the GDI call, so y comes before x
    // here and height before width below.
    return record(0x020B, {w(y), w(x)});
}

MetafileWriter& MetafileWriter::setWindowExt(int16_t width, int16_t height)
{
    return record(0x020C, {w(height), w(width)});
}

MetafileWriter& MetafileWriter::setViewportOrg(int16_t x, int16_t y)
{
    return record(0x020D, {w(y), w(x)});
}

MetafileWriter& MetafileWriter::setViewportExt(int16_t width, int16_t height)
{
    return record(0x020E, {w(height), w(width)});
}

MetafileWriter& MetafileWriter::solidBrush(uint32_t rgb)
{
    // Style 0 is a solid brush. The colour is split low word first: 0x00112233 gives 0x2233, then
    // 0x0011.
    return record(0x02FC, {0, lo(rgb), hi(rgb), 0});
}

MetafileWriter& MetafileWriter::hatchedBrush(uint32_t rgb, uint16_t hatch)
{
    return record(0x02FC, {2, lo(rgb), hi(rgb), hatch});
}

MetafileWriter& MetafileWriter::pen(uint16_t style, int16_t width, uint32_t rgb)
{
    // The record stores the width as a point, of which only x counts; the 0 is its y.
    return record(0x02FA, {style, w(width), 0, lo(rgb), hi(rgb)});
}

MetafileWriter& MetafileWriter::font(int16_t height, uint8_t charset, const std::string& face)
{
    LogicalFont request;
    request.height = height;
    request.charset = charset;
    request.face = face;
    return font(request);
}

// Makes the 25 words of the font record: 9 for the numbers and flags, 16 for the face name. The
// escapement is written twice because the orientation gets the same value. Byte-sized fields share
// words, the first in the low byte, so charset 128 becomes 0x8000 with strikeout 0.
MetafileWriter& MetafileWriter::font(const LogicalFont& request)
{
    // Height, width, escapement, orientation, weight; italic/underline;
    // strikeout/charset; out/clip precision; quality/pitch; face name.
    std::vector<uint16_t> words{w(request.height), w(request.width), w(request.escapement), w(request.escapement),
                                request.weight,
                                static_cast<uint16_t>((request.italic ? 1 : 0) | (request.underline ? 0x100 : 0)),
                                static_cast<uint16_t>(request.charset << 8), 0, 0};
    std::string name = request.face;
    // The name field has a fixed 32 bytes: shorter names are filled with zeros, longer ones cut.
    name.resize(32, '\0');
    for (size_t i = 0; i < name.size(); i += 2)
        words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(name[i]) |
                                              (static_cast<uint8_t>(name[i + 1]) << 8)));
    return record(0x02FB, words);
}

MetafileWriter& MetafileWriter::select(uint16_t object)
{
    // The object is an index into the table of created objects. As long as no delete record is
    // added, the first one created is 0, the next 1.
    return record(0x012D, {object});
}

MetafileWriter& MetafileWriter::ellipse(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    // Reversed like the other parameters: bottom, right, top, left.
    return record(0x0418, {w(bottom), w(right), w(top), w(left)});
}

MetafileWriter& MetafileWriter::rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    return record(0x041B, {w(bottom), w(right), w(top), w(left)});
}

MetafileWriter& MetafileWriter::polygon(std::initializer_list<std::pair<int16_t, int16_t>> points)
{
    // Unlike most records here, the points keep their natural order, x before y, after a leading
    // count.
    std::vector<uint16_t> words{static_cast<uint16_t>(points.size())};
    for (const auto& [x, y] : points) {
        words.push_back(w(x));
        words.push_back(w(y));
    }
    return record(0x0324, words);
}

MetafileWriter& MetafileWriter::arc(ArcKind kind, int16_t left, int16_t top, int16_t right,
                                    int16_t bottom, int16_t xStart, int16_t yStart, int16_t xEnd,
                                    int16_t yEnd)
{
    // The enum's values are the function numbers themselves, so the three shapes differ only in
    // that word.
    return record(static_cast<uint16_t>(kind), {w(yEnd), w(xEnd), w(yStart), w(xStart), w(bottom),
                                                w(right), w(top), w(left)});
}

MetafileWriter& MetafileWriter::dibPatternBrush(const std::string& dib)
{
    std::vector<uint16_t> words{5, 0}; // BS_DIBPATTERNPT, DIB_RGB_COLORS
    appendWords(words, dib);
    return record(0x0142, words);
}

MetafileWriter& MetafileWriter::textColor(uint32_t rgb)
{
    return record(0x0209, {lo(rgb), hi(rgb)});
}

MetafileWriter& MetafileWriter::setBkMode(uint16_t mode)
{
    return record(0x0102, {mode});
}

MetafileWriter& MetafileWriter::setTextAlign(uint16_t align)
{
    return record(0x012E, {align});
}

MetafileWriter& MetafileWriter::textOut(int16_t x, int16_t y, const std::string& bytes)
{
    // The count is the true byte length, without the padding: "abc" counts 3 but fills two words.
    // The position follows the text.
    std::vector<uint16_t> words{static_cast<uint16_t>(bytes.size())};
    appendWords(words, bytes);
    words.push_back(w(y));
    words.push_back(w(x));
    return record(0x0521, words);
}

MetafileWriter& MetafileWriter::extTextOut(int16_t x, int16_t y, const std::string& bytes,
                                           const std::vector<int16_t>& advances)
{
    // Here the position comes before the text. The options word is 0, so no clipping rectangle
    // stands between it and the text. Callers pass one advance per byte.
    std::vector<uint16_t> words{w(y), w(x), static_cast<uint16_t>(bytes.size()), 0};
    appendWords(words, bytes);
    for (int16_t advance : advances)
        words.push_back(w(advance));
    return record(0x0A32, words);
}

std::string MetafileWriter::bytes() const
{
    std::string out;
    // Placeable header with its checksum over the first ten words.
    std::string placeable;
    put32(placeable, 0x9AC6CDD7u);
    put16(placeable, 0);
    put16(placeable, w(m_left));
    put16(placeable, w(m_top));
    put16(placeable, w(m_right));
    put16(placeable, w(m_bottom));
    put16(placeable, m_unitsPerInch);
    put32(placeable, 0);
    // XOR of the ten words written so far; the checksum itself must be appended afterwards.
    uint16_t checksum = 0;
    for (size_t i = 0; i < placeable.size(); i += 2)
        checksum ^= static_cast<uint16_t>(static_cast<uint8_t>(placeable[i]) |
                                          (static_cast<uint8_t>(placeable[i + 1]) << 8));
    put16(placeable, checksum);
    out += placeable;

    // Sizes are in 16-bit words and leave out the placeable header, which is not part of the
    // standard metafile.
    uint32_t totalWords = 9 + 3; // header and end record
    uint32_t maxRecord = 3;
    for (const auto& r : m_records) {
        // The stored words already include the function; the 2 is for the 32-bit size field. A
        // select record holds 2 words and so has size 4.
        const uint32_t size = static_cast<uint32_t>(r.size()) + 2;
        totalWords += size;
        maxRecord = std::max(maxRecord, size);
    }
    put16(out, 1); // on disk
    put16(out, 9); // header words
    put16(out, 0x0300); // version
    put32(out, totalWords);
    put16(out, m_objects);
    put32(out, maxRecord);
    put16(out, 0);
    for (const auto& r : m_records) {
        put32(out, static_cast<uint32_t>(r.size()) + 2);
        for (uint16_t v : r)
            put16(out, v);
    }
    // The end record: three words long, function 0. It is the smallest record, which is why
    // maxRecord starts at 3.
    put32(out, 3);
    put16(out, 0);
    return out;
}

// The first row sets the width, so no other row may be longer; shorter ones are filled with colour
// 0. Without rows the result is just the header and palette.
std::string monochromeDib(const std::vector<std::string>& rows, uint32_t colour0, uint32_t colour1)
{
    const auto width = static_cast<uint32_t>(rows.empty() ? 0 : rows.front().size());
    const auto height = static_cast<uint32_t>(rows.size());
    // Bitmap rows are padded to four bytes: 8 pixels take 4 bytes, 33 take 8.
    const uint32_t stride = (width + 31) / 32 * 4;
    std::string dib;
    put32(dib, 40);
    put32(dib, width);
    put32(dib, height);
    put16(dib, 1); // planes
    put16(dib, 1); // bits per pixel
    put32(dib, 0); // uncompressed
    put32(dib, stride * height);
    put32(dib, 0);
    put32(dib, 0);
    put32(dib, 2); // colours used
    put32(dib, 0);
    // Palette entries are blue, green, red, reserved; COLORREF is 0x00BBGGRR.
    for (uint32_t colour : {colour0, colour1}) {
        dib.push_back(static_cast<char>((colour >> 16) & 0xFF));
        dib.push_back(static_cast<char>((colour >> 8) & 0xFF));
        dib.push_back(static_cast<char>(colour & 0xFF));
        dib.push_back('\0');
    }
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) { // bottom row first
        std::string bits(stride, '\0');
        // The leftmost pixel is the highest bit: x = 9 sets 0x40 in the second byte.
        for (size_t x = 0; x < row->size(); ++x)
            if ((*row)[x] == '1')
                bits[x / 8] = static_cast<char>(bits[x / 8] | (0x80 >> (x % 8)));
        dib += bits;
    }
    return dib;
}

std::string truncated(const std::string& bytes, size_t keep)
{
    // A keep beyond the end returns the whole string.
    return bytes.substr(0, std::min(keep, bytes.size()));
}

} // namespace tarnvell::test
