// Structural check of a placeable Windows metafile, done on the raw bytes before
// libwmf's player reads them. The player trusts record lengths, parameter counts
// and object indices; a damaged file must be refused here instead.
#include "platform/pictures/MetafileCanvas.h"

#include <algorithm>
#include <vector>

namespace tarnvell::platform::wmf {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr size_t kPlaceableBytes = 22;
constexpr size_t kHeaderBytes = 18;

uint16_t u16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32(const uint8_t* p)
{
    return static_cast<uint32_t>(u16(p)) | (static_cast<uint32_t>(u16(p + 2)) << 16);
}

int16_t s16(const uint8_t* p)
{
    return static_cast<int16_t>(u16(p));
}

bool fail(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    return false;
}

// The fixed number of parameter words a record needs, or -1 for records whose
// size depends on their contents (checked separately) or that the player skips.
int fixedParameterWords(uint16_t function)
{
    switch (function) {
    case 0x001E: return 0; // SaveDC
    case 0x0035: return 0; // RealizePalette
    case 0x0102: // SetBkMode
    case 0x0103: // SetMapMode
    case 0x0104: // SetROP2
    case 0x0106: // SetPolyFillMode
    case 0x0107: // SetStretchBltMode
    case 0x0108: // SetTextCharExtra
    case 0x0127: // RestoreDC
    case 0x012A: // InvertRegion
    case 0x012B: // PaintRegion
    case 0x012C: // SelectClipRegion
    case 0x012D: // SelectObject
    case 0x012E: // SetTextAlign
    case 0x01F0: // DeleteObject
    case 0x0139: // ResizePalette
    case 0x0234: // SelectPalette
        return 1;
    case 0x0201: // SetBkColor
    case 0x0209: // SetTextColor
    case 0x020A: // SetTextJustification
    case 0x020B: // SetWindowOrg
    case 0x020C: // SetWindowExt
    case 0x020D: // SetViewportOrg
    case 0x020E: // SetViewportExt
    case 0x020F: // OffsetWindowOrg
    case 0x0211: // OffsetViewportOrg
    case 0x0213: // LineTo
    case 0x0214: // MoveTo
    case 0x0220: // OffsetClipRgn
    case 0x0228: // FillRegion
    case 0x0231: // SetMapperFlags
        return 2;
    case 0x0410: // ScaleWindowExt
    case 0x0412: // ScaleViewportExt
    case 0x0415: // ExcludeClipRect
    case 0x0416: // IntersectClipRect
    case 0x0418: // Ellipse
    case 0x041B: // Rectangle
    case 0x041F: // SetPixel
    case 0x0419: // FloodFill
    case 0x0429: // FrameRegion
        return 4;
    case 0x0548: // ExtFloodFill
        return 5;
    case 0x061C: // RoundRect
    case 0x061D: // PatBlt
        return 6;
    case 0x0817: // Arc
    case 0x081A: // Pie
    case 0x0830: // Chord
        return 8;
    case 0x02FA: // CreatePenIndirect
        return 5;
    case 0x02FC: // CreateBrushIndirect
        return 4;
    case 0x02FB: // CreateFontIndirect
        return 9;
    case 0x0940: // DibBitBlt (without a bitmap: 9)
        return 8;
    case 0x0B41: // DibStretchBlt
        return 10;
    case 0x0F43: // StretchDIBits
        return 11;
    case 0x0D33: // SetDIBitsToDevice
        return 9;
    case 0x0142: // DibCreatePatternBrush
        return 2;
    case 0x0922: // BitBlt (device-dependent bitmap)
        return 8;
    case 0x0B23: // StretchBlt (device-dependent bitmap)
        return 10;
    case 0x00F7: // CreatePalette
    case 0x0037: // SetPaletteEntries
    case 0x0436: // AnimatePalette
        return 2;
    default:
        return -1;
    }
}

bool createsObject(uint16_t function)
{
    switch (function) {
    case 0x02FA: // CreatePenIndirect
    case 0x02FC: // CreateBrushIndirect
    case 0x02FB: // CreateFontIndirect
    case 0x00F7: // CreatePalette
    case 0x01F9: // CreatePatternBrush
    case 0x0142: // DibCreatePatternBrush
    case 0x06FF: // CreateRegion
        return true;
    default:
        return false;
    }
}

bool usesObjectIndex(uint16_t function)
{
    switch (function) {
    case 0x012D: // SelectObject
    case 0x01F0: // DeleteObject
    case 0x0234: // SelectPalette
    case 0x012A: // InvertRegion
    case 0x012B: // PaintRegion
    case 0x012C: // SelectClipRegion
        return true;
    default:
        return false;
    }
}

// Parameter words of records whose length follows from their contents.
bool variableSizeFits(uint16_t function, const uint8_t* params, size_t words)
{
    auto word = [&](size_t i) { return u16(params + 2 * i); };
    switch (function) {
    case 0x0324: // Polygon
    case 0x0325: // Polyline
        return words >= 1 && words >= 1 + 2 * static_cast<size_t>(word(0));
    case 0x0538: { // PolyPolygon
        if (words < 1)
            return false;
        const size_t polygons = word(0);
        if (words < 1 + polygons)
            return false;
        size_t points = 0;
        for (size_t i = 0; i < polygons; ++i)
            points += word(1 + i);
        return words >= 1 + polygons + 2 * points;
    }
    case 0x0521: { // TextOut
        if (words < 1)
            return false;
        const size_t length = word(0);
        return words >= 1 + (length + 1) / 2 + 2;
    }
    case 0x0A32: { // ExtTextOut
        if (words < 4)
            return false;
        const size_t length = word(2);
        const uint16_t options = word(3);
        const size_t rectangle = (options & 0x0006) ? 4 : 0;
        return words >= 4 + rectangle + (length + 1) / 2;
    }
    case 0x0228: // FillRegion
    case 0x0429: // FrameRegion
        return true;
    case 0x0626: // Escape
        return words >= 2 && words >= 2 + (static_cast<size_t>(word(1)) + 1) / 2;
    case 0x06FF: // CreateRegion: the header up to its scan count, then the scans
    {
        if (words < 11)
            return false;
        size_t at = 11;
        const size_t scans = word(6);
        for (size_t i = 0; i < scans; ++i) {
            if (at + 3 > words)
                return false;
            const size_t count = word(at);
            at += 3 + count + 1;
            if (at > words)
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace

bool checkMetafile(const uint8_t* data, size_t size, Frame* frame, std::string* why)
{
    if (!data || size < kPlaceableBytes + kHeaderBytes)
        return fail(why, "too short for the headers");
    if (u32(data) != kPlaceableKey)
        return fail(why, "no placeable metafile key");
    uint16_t checksum = 0;
    for (size_t i = 0; i < 10; ++i)
        checksum ^= u16(data + 2 * i);
    if (checksum != u16(data + 20))
        return fail(why, "placeable header checksum");
    Frame result;
    result.left = s16(data + 6);
    result.top = s16(data + 8);
    result.right = s16(data + 10);
    result.bottom = s16(data + 12);
    result.unitsPerInch = u16(data + 14);
    if (result.unitsPerInch == 0)
        return fail(why, "zero units per inch");

    const uint8_t* header = data + kPlaceableBytes;
    const uint16_t fileType = u16(header);
    if ((fileType != 1 && fileType != 2) || u16(header + 2) != 9)
        return fail(why, "standard header");
    const size_t objects = u16(header + 10);

    std::vector<bool> slots(objects, false);
    size_t at = kPlaceableBytes + kHeaderBytes;
    const size_t maxRecords = size / 6 + 1;
    for (size_t records = 0; records < maxRecords; ++records) {
        if (size - at < 6)
            return fail(why, "truncated: no end record");
        const size_t words = u32(data + at);
        const uint16_t function = u16(data + at + 4);
        if (words < 3 || words > (size - at) / 2)
            return fail(why, "record length");
        result.longestRecordWords =
            std::max(result.longestRecordWords, static_cast<uint32_t>(words));
        if (function == 0x0000) {
            if (frame)
                *frame = result;
            return true;
        }
        const uint8_t* params = data + at + 6;
        const size_t paramWords = words - 3;
        const int fixed = fixedParameterWords(function);
        if (fixed >= 0 && paramWords < static_cast<size_t>(fixed))
            return fail(why, "record too short for its parameters");
        if (!variableSizeFits(function, params, paramWords))
            return fail(why, "record too short for its contents");
        if (createsObject(function)) {
            const auto freeSlot = std::find(slots.begin(), slots.end(), false);
            if (freeSlot == slots.end())
                return fail(why, "more objects than the header declares");
            *freeSlot = true;
        } else if (usesObjectIndex(function)) {
            const size_t index = u16(params);
            if (index >= objects || !slots[index])
                return fail(why, "object index names no object");
            if (function == 0x01F0)
                slots[index] = false;
        }
        at += 2 * words;
    }
    return fail(why, "too many records");
}

} // namespace tarnvell::platform::wmf
