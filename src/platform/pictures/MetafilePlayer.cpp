// libwmf's record parser and player with drawing callbacks of our own. This file
// sees libwmf's headers and no Qt: libwmf defines U8/U16/U32 as macros, which
// clash with Qt's headers. Shapes go to a wmf::Canvas as plain data.
#include "platform/pictures/MetafileCanvas.h"

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace tarnvell::platform::wmf {

namespace {

// The size a font record asks for, as stored: libwmf keeps only the absolute
// values and puts the height in for a width of 0, which loses both the kind
// of height (cell or character) and whether a width was asked for at all.
struct FontRequest {
    int16_t height = 0;
    int16_t width = 0;
};

// What the callbacks reach through API->device_data.
struct Player {
    Canvas* canvas = nullptr;
    // Bitmaps handed to the player by bmp_read; all of them are released with
    // the player, also those the player never hands back to bmp_free.
    std::vector<std::unique_ptr<Bitmap>> bitmaps;
    // One per font record, in file order; the played copy of each record
    // carries its index in the orientation field, which nothing here reads.
    std::vector<FontRequest> fonts;
    // The first byte of a double-byte character, held until its second byte:
    // text with its character positions is handed over one byte at a time.
    bool holdingLead = false;
    State leadState;
    Text lead;
};

Player& playerOf(wmfAPI* api)
{
    return *static_cast<Player*>(api->device_data);
}

Rgb rgbOf(const wmfRGB& color)
{
    return Rgb{color.r, color.g, color.b};
}

Point pointOf(const wmfD_Coord& c)
{
    return Point{c.x, c.y};
}

Rect rectOf(const wmfD_Coord& topLeft, const wmfD_Coord& bottomRight)
{
    return Rect{pointOf(topLeft), pointOf(bottomRight)};
}

Pen penOf(const wmfPen* pen)
{
    Pen result;
    if (!pen) {
        result.style = PenStyle::None;
        return result;
    }
    switch (pen->lopnStyle & PS_STYLE_MASK) {
    case PS_DASH: result.style = PenStyle::Dash; break;
    case PS_DOT:
    case PS_ALTERNATE: result.style = PenStyle::Dot; break;
    case PS_DASHDOT: result.style = PenStyle::DashDot; break;
    case PS_DASHDOTDOT: result.style = PenStyle::DashDotDot; break;
    case PS_NULL: result.style = PenStyle::None; break;
    case PS_INSIDEFRAME: result.style = PenStyle::InsideFrame; break;
    default: result.style = PenStyle::Solid; break;
    }
    switch (pen->lopnStyle & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: result.cap = CapStyle::Square; break;
    case PS_ENDCAP_FLAT: result.cap = CapStyle::Flat; break;
    default: result.cap = CapStyle::Round; break;
    }
    switch (pen->lopnStyle & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: result.join = JoinStyle::Bevel; break;
    case PS_JOIN_MITER: result.join = JoinStyle::Miter; break;
    default: result.join = JoinStyle::Round; break;
    }
    result.width = std::isfinite(pen->width) ? std::fabs(pen->width) : 0;
    result.color = rgbOf(pen->lopnColor);
    return result;
}

Brush brushOf(const wmfBrush* brush)
{
    Brush result;
    if (!brush) {
        result.style = BrushStyle::None;
        return result;
    }
    switch (brush->lbStyle) {
    case BS_NULL: result.style = BrushStyle::None; break;
    case BS_HATCHED: result.style = BrushStyle::Hatched; break;
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
    case BS_PATTERN8X8:
    case BS_DIBPATTERN8X8: result.style = BrushStyle::Pattern; break;
    default: result.style = BrushStyle::Solid; break;
    }
    switch (brush->lbHatch) {
    case HS_VERTICAL: result.hatch = Hatch::Vertical; break;
    case HS_FDIAGONAL: result.hatch = Hatch::ForwardDiagonal; break;
    case HS_BDIAGONAL: result.hatch = Hatch::BackwardDiagonal; break;
    case HS_CROSS: result.hatch = Hatch::Cross; break;
    case HS_DIAGCROSS: result.hatch = Hatch::DiagonalCross; break;
    default: result.hatch = Hatch::Horizontal; break;
    }
    result.color = rgbOf(brush->lbColor);
    if (result.style == BrushStyle::Pattern)
        result.pattern = static_cast<const Bitmap*>(brush->bmp.data);
    return result;
}

State stateOf(const wmfDC* dc)
{
    State state;
    if (!dc)
        return state;
    state.pen = penOf(dc->pen);
    state.brush = brushOf(dc->brush);
    state.textColor = rgbOf(dc->textcolor);
    state.backgroundColor = rgbOf(dc->bgcolor);
    state.opaqueBackground = dc->bgmode == OPAQUE;
    state.windingFill = dc->polyfillmode == WINDING;
    return state;
}

std::vector<Point> pointsOf(const wmfD_Coord* points, unsigned count)
{
    std::vector<Point> result;
    if (!points)
        return result;
    result.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        result.push_back(pointOf(points[i]));
    return result;
}

const FontRequest* requestOf(wmfAPI* api, const wmfFont* font)
{
    if (!font || !api->device_data)
        return nullptr;
    const auto& fonts = playerOf(api).fonts;
    const int index = font->lfOrientation;
    return index >= 0 && static_cast<size_t>(index) < fonts.size() ? &fonts[static_cast<size_t>(index)]
                                                                   : nullptr;
}

// libwmf's own width-to-height ratio of the font, which it multiplies into the
// widths it is given and the squeeze it hands over.
double libwmfRatio(const wmfFont* font)
{
    return font && font->lfHeight != 0 ? static_cast<double>(font->lfWidth) / font->lfHeight : 0;
}

Text fontOf(const wmfFont* font)
{
    Text text;
    if (!font)
        return text;
    text.charset = font->lfCharSet;
    text.pitchAndFamily = font->lfPitchAndFamily;
    if (font->lfFaceName)
        text.face.assign(font->lfFaceName, strnlen(font->lfFaceName, 64));
    text.weight = font->lfWeight;
    text.italic = font->lfItalic != 0;
    text.underline = font->lfUnderline != 0;
    text.strikeOut = font->lfStrikeOut != 0;
    text.angle = font->lfEscapement / 10.0;
    return text;
}

// The player hands the arc's two radial points relative to the ellipse's
// centre, and in swapped order: what it calls the start is the record's end.
void drawArc(wmfAPI* api, wmfDrawArc_t* a, ArcKind kind)
{
    const double cx = (static_cast<double>(a->TL.x) + a->BR.x) / 2;
    const double cy = (static_cast<double>(a->TL.y) + a->BR.y) / 2;
    const Point start{a->end.x + cx, a->end.y + cy};
    const Point end{a->start.x + cx, a->start.y + cy};
    playerOf(api).canvas->arc(stateOf(a->dc), kind, rectOf(a->TL, a->BR), start, end);
}

// Device-layer callbacks.

void deviceNothing(wmfAPI*) {}

void floodNothing(wmfAPI*, wmfFlood_t*) {}

void drawPixel(wmfAPI* api, wmfDrawPixel_t* p)
{
    playerOf(api).canvas->pixel(pointOf(p->pt), rgbOf(p->color));
}

void drawPie(wmfAPI* api, wmfDrawArc_t* a) { drawArc(api, a, ArcKind::Pie); }
void drawChord(wmfAPI* api, wmfDrawArc_t* a) { drawArc(api, a, ArcKind::Chord); }
void drawOpenArc(wmfAPI* api, wmfDrawArc_t* a) { drawArc(api, a, ArcKind::Open); }

void drawEllipse(wmfAPI* api, wmfDrawArc_t* a)
{
    playerOf(api).canvas->ellipse(stateOf(a->dc), rectOf(a->TL, a->BR));
}

void drawLine(wmfAPI* api, wmfDrawLine_t* l)
{
    playerOf(api).canvas->line(stateOf(l->dc), pointOf(l->from), pointOf(l->to));
}

void polyLine(wmfAPI* api, wmfPolyLine_t* p)
{
    playerOf(api).canvas->polyline(stateOf(p->dc), pointsOf(p->pt, p->count));
}

void drawPolygon(wmfAPI* api, wmfPolyLine_t* p)
{
    playerOf(api).canvas->polygon(stateOf(p->dc), pointsOf(p->pt, p->count));
}

void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* p)
{
    std::vector<std::vector<Point>> polygons;
    if (p->pt && p->count) {
        for (unsigned i = 0; i < p->npoly; ++i)
            polygons.push_back(pointsOf(p->pt[i], p->count[i]));
    }
    playerOf(api).canvas->polyPolygon(stateOf(p->dc), polygons);
}

void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* r)
{
    playerOf(api).canvas->rectangle(stateOf(r->dc), rectOf(r->TL, r->BR), r->width, r->height);
}

std::vector<Rect> rectsOf(const wmfPolyRectangle_t* r)
{
    std::vector<Rect> rects;
    if (!r->TL || !r->BR)
        return rects;
    for (unsigned i = 0; i < r->count; ++i)
        rects.push_back(rectOf(r->TL[i], r->BR[i]));
    return rects;
}

void regionFrame(wmfAPI*, wmfPolyRectangle_t*) {}

void regionPaint(wmfAPI* api, wmfPolyRectangle_t* r)
{
    playerOf(api).canvas->fillRects(stateOf(r->dc), rectsOf(r));
}

void regionClip(wmfAPI* api, wmfPolyRectangle_t* r)
{
    playerOf(api).canvas->clip(rectsOf(r));
}

// PatBlt: the pattern (the brush), black or white over a rectangle.
void ropDraw(wmfAPI* api, wmfROP_Draw_t* r)
{
    State state = stateOf(r->dc);
    if (r->ROP == BLACKNESS || r->ROP == WHITENESS) {
        const uint8_t level = r->ROP == WHITENESS ? 255 : 0;
        state.brush = Brush{BrushStyle::Solid, Hatch::Horizontal, Rgb{level, level, level}};
    } else if (r->ROP != PATCOPY) {
        return;
    }
    playerOf(api).canvas->fillRects(state, {rectOf(r->TL, r->BR)});
}

uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Keeps a copy of a device-independent bitmap; the painter decodes it. Only
// its header is read here, for the size the player asks for.
void bmpRead(wmfAPI* api, wmfBMP_Read_t* r)
{
    r->bmp.data = nullptr;
    r->bmp.width = 0;
    r->bmp.height = 0;
    if (!r->buffer || r->length < 12)
        return;
    const unsigned char* dib = r->buffer;
    const uint32_t headerSize = le32(dib);
    int64_t width = 0;
    int64_t height = 0;
    if (headerSize == 12) {
        width = dib[4] | (dib[5] << 8);
        height = dib[6] | (dib[7] << 8);
    } else if (headerSize >= 40 && static_cast<uint64_t>(r->length) >= headerSize) {
        width = static_cast<int32_t>(le32(dib + 4));
        height = std::llabs(static_cast<int64_t>(static_cast<int32_t>(le32(dib + 8))));
    } else {
        return;
    }
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->dib.assign(dib, dib + r->length);
    bitmap->width = static_cast<int>(width);
    bitmap->height = static_cast<int>(height);
    r->bmp.width = static_cast<U16>(width);
    r->bmp.height = static_cast<U16>(height);
    r->bmp.data = bitmap.get();
    playerOf(api).bitmaps.push_back(std::move(bitmap));
}

void bmpFree(wmfAPI*, wmfBMP* bmp)
{
    // The copy goes with the player; forget it here only.
    bmp->data = nullptr;
}

void bmpDraw(wmfAPI* api, wmfBMP_Draw_t* d)
{
    const auto* bitmap = static_cast<const Bitmap*>(d->bmp.data);
    if (!bitmap)
        return;
    Rect target;
    target.topLeft = pointOf(d->pt);
    target.bottomRight = Point{d->pt.x + d->pixel_width * d->crop.w,
                               d->pt.y + d->pixel_height * d->crop.h};
    playerOf(api).canvas->bitmap(*bitmap, d->crop.x, d->crop.y, d->crop.w, d->crop.h, target);
}

bool isLeadByte(int charset, unsigned char byte)
{
    switch (charset) {
    case 128: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); // Shift-JIS
    case 129: // Hangul
    case 134: // GB2312
    case 136: return byte >= 0x81 && byte <= 0xFE; // Big5
    default: return false;
    }
}

void flushLead(Player& player)
{
    if (!player.holdingLead)
        return;
    player.holdingLead = false;
    player.canvas->text(player.leadState, player.lead);
}

void drawText(wmfAPI* api, wmfDrawText_t* t)
{
    Player& player = playerOf(api);
    if (!t->str || !t->dc) {
        flushLead(player);
        return;
    }
    const wmfFont* font = t->dc->font;
    Text text = fontOf(font);
    text.bytes = t->str;
    text.height = std::isfinite(t->font_height) ? std::fabs(t->font_height) : 0;
    text.origin = pointOf(t->pt);
    switch (t->dc->textalign & TA_BASELINE) {
    case TA_BASELINE: text.anchor = TextAnchor::Baseline; break;
    case TA_BOTTOM: text.anchor = TextAnchor::Bottom; break;
    default: text.anchor = TextAnchor::Top; break;
    }
    if (const FontRequest* request = requestOf(api, font)) {
        text.cellHeight = request->height > 0;
        const double pixelWidth = std::fabs(t->dc->pixel_width);
        if (request->width != 0 && std::isfinite(pixelWidth))
            text.averageWidth = std::abs(static_cast<int>(request->width)) * pixelWidth;
    }
    // Characters placed one by one come with a narrower ratio when their
    // advance is smaller than their width.
    const double ratio = libwmfRatio(font);
    if (ratio > 0 && std::isfinite(t->font_ratio) && t->font_ratio > 0 && t->font_ratio < ratio)
        text.squeeze = t->font_ratio / ratio;
    if (player.holdingLead) {
        if (text.bytes.size() == 1 && text.charset == player.lead.charset) {
            // The character goes where its first byte was placed, unsqueezed:
            // the byte's own advance says nothing about the whole character.
            player.holdingLead = false;
            player.lead.bytes += text.bytes;
            player.lead.squeeze = 1;
            player.canvas->text(player.leadState, player.lead);
            return;
        }
        flushLead(player);
    }
    if (text.bytes.size() == 1 && isLeadByte(text.charset, static_cast<unsigned char>(text.bytes[0]))) {
        player.holdingLead = true;
        player.leadState = stateOf(t->dc);
        player.lead = text;
        return;
    }
    player.canvas->text(stateOf(t->dc), text);
}

void userDataNothing(wmfAPI*, wmfUserData_t*) {}

// Font callbacks of the lite interface: the painter chooses the real font.
void fontMap(wmfAPI*, wmfFont*) {}

// The width of the text in a font one device unit high, divided by libwmf's
// ratio, which it multiplies in again. The width asked for is taken as if the
// mapping were the same both ways, which it is unless a file stretches itself.
float stringWidth(wmfAPI* api, wmfFont* font, char* str)
{
    if (!str || !api->device_data)
        return 0;
    Text text = fontOf(font);
    text.bytes = str;
    text.height = 1;
    if (const FontRequest* request = requestOf(api, font)) {
        text.cellHeight = request->height > 0;
        if (request->width != 0 && request->height != 0)
            text.averageWidth = std::fabs(static_cast<double>(request->width) / request->height);
    }
    const double ratio = libwmfRatio(font);
    const double width = playerOf(api).canvas->textWidth(text) / (ratio > 0 ? ratio : 1);
    return std::isfinite(width) ? static_cast<float>(width) : 0.0f;
}

void installCallbacks(wmfAPI* api)
{
    auto* functions = static_cast<wmfFunctionReference*>(api->function_reference);
    functions->device_open = deviceNothing;
    functions->device_close = deviceNothing;
    functions->device_begin = deviceNothing;
    functions->device_end = deviceNothing;
    functions->flood_interior = floodNothing;
    functions->flood_exterior = floodNothing;
    functions->draw_pixel = drawPixel;
    functions->draw_pie = drawPie;
    functions->draw_chord = drawChord;
    functions->draw_arc = drawOpenArc;
    functions->draw_ellipse = drawEllipse;
    functions->draw_line = drawLine;
    functions->poly_line = polyLine;
    functions->draw_polygon = drawPolygon;
    functions->draw_polypolygon = drawPolyPolygon;
    functions->draw_rectangle = drawRectangle;
    functions->rop_draw = ropDraw;
    functions->bmp_draw = bmpDraw;
    functions->bmp_read = bmpRead;
    functions->bmp_free = bmpFree;
    functions->draw_text = drawText;
    functions->udata_init = userDataNothing;
    functions->udata_copy = userDataNothing;
    functions->udata_set = userDataNothing;
    functions->udata_free = userDataNothing;
    functions->region_frame = regionFrame;
    functions->region_paint = regionPaint;
    functions->region_clip = regionClip;

    auto* fonts = static_cast<wmfFontData*>(wmf_malloc(api, sizeof(wmfFontData)));
    if (!fonts) {
        api->err = wmf_E_InsMem;
        return;
    }
    fonts->map = fontMap;
    fonts->stringwidth = stringWidth;
    fonts->user_data = nullptr;
    api->font_data = fonts;
}

// One libwmf instance, destroyed with everything it allocated.
class Api {
public:
    Api()
    {
        wmfAPI_Options options;
        std::memset(&options, 0, sizeof options);
        options.function = installCallbacks;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG |
                                    WMF_OPT_IGNORE_NONFATAL;
        if (wmf_lite_create(&m_api, flags, &options) != wmf_E_None) {
            if (m_api)
                wmf_lite_destroy(m_api);
            m_api = nullptr;
        }
    }
    ~Api()
    {
        if (m_api) {
            if (m_open)
                wmf_mem_close(m_api);
            wmf_lite_destroy(m_api);
        }
    }
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    wmfAPI* get() const { return m_api; }
    bool open(const uint8_t* data, size_t size)
    {
        m_open = wmf_mem_open(m_api, const_cast<unsigned char*>(data), static_cast<long>(size)) ==
                 wmf_E_None;
        return m_open;
    }

private:
    wmfAPI* m_api = nullptr;
    bool m_open = false;
};

void put16(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void putRecord(std::vector<uint8_t>& out, int function, std::initializer_list<int> words)
{
    const int size = 3 + static_cast<int>(words.size());
    put16(out, size);
    put16(out, 0);
    put16(out, function);
    for (int word : words)
        put16(out, word);
}

int16_t frameValue(const uint8_t* data, size_t at)
{
    return static_cast<int16_t>(data[at] | (data[at + 1] << 8));
}

uint16_t get16(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void set16(std::vector<uint8_t>& bytes, size_t at, int value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// The longer side of the device rectangle the frame is mapped onto; the other
// side keeps the frame's proportions, so a font or pen measured in one
// direction is the same size in the other.
constexpr int kDeviceExtent = 10000;

struct DeviceSize {
    int width = kDeviceExtent;
    int height = kDeviceExtent;
};

DeviceSize deviceSizeOf(int frameWidth, int frameHeight)
{
    const double w = std::abs(frameWidth);
    const double h = std::abs(frameHeight);
    DeviceSize size;
    if (w >= h)
        size.height = std::max(1, static_cast<int>(std::lround(kDeviceExtent * h / w)));
    else
        size.width = std::max(1, static_cast<int>(std::lround(kDeviceExtent * w / h)));
    return size;
}

// The picture's frame is what the program shows: the bytes are played with a
// few records in front that map the frame (or the window the metafile sets
// itself, as the system does) onto the device rectangle. The file's own
// viewport and mapping-mode records would move or scale the picture out of
// its frame, so the played copy keeps the mapping in front instead; each font
// record's size is noted for the text callbacks.
//
// libwmf sizes its record buffer by the header's longest-record field, which
// a damaged file may set to gigabytes: the copy carries the measured value.
std::vector<uint8_t> withFrameMapping(const uint8_t* data, size_t size, uint32_t longestRecordWords,
                                      DeviceSize* device, std::vector<FontRequest>* fonts)
{
    const int left = frameValue(data, 6);
    const int top = frameValue(data, 8);
    int width = frameValue(data, 10) - left;
    int height = frameValue(data, 12) - top;
    width = std::clamp(width == 0 ? 1 : width, -32768, 32767);
    height = std::clamp(height == 0 ? 1 : height, -32768, 32767);
    *device = deviceSizeOf(width, height);

    std::vector<uint8_t> prefix;
    putRecord(prefix, 0x0103, {8}); // SetMapMode(MM_ANISOTROPIC)
    putRecord(prefix, 0x020B, {top, left}); // SetWindowOrg
    putRecord(prefix, 0x020C, {height, width}); // SetWindowExt
    putRecord(prefix, 0x020D, {0, 0}); // SetViewportOrg
    putRecord(prefix, 0x020E, {device->height, device->width}); // SetViewportExt

    constexpr size_t kHeadersEnd = 22 + 18;
    std::vector<uint8_t> out(data, data + kHeadersEnd);
    auto set32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
    };
    set32(22 + 6, static_cast<uint32_t>((size - 22 + prefix.size()) / 2)); // file size in words
    set32(22 + 12, std::max<uint32_t>(longestRecordWords, 5)); // longest record in words
    out.insert(out.end(), prefix.begin(), prefix.end());
    const size_t recordsStart = out.size();
    out.insert(out.end(), data + kHeadersEnd, data + size);

    // The records were checked: each length is at least 3 words and within the file.
    size_t at = recordsStart;
    while (at + 6 <= out.size()) {
        const uint32_t words = static_cast<uint32_t>(get16(out, at)) |
                               (static_cast<uint32_t>(get16(out, at + 2)) << 16);
        const uint16_t function = get16(out, at + 4);
        if (words < 3 || function == 0 || words > (out.size() - at) / 2)
            break;
        const size_t parameters = words - 3;
        const size_t p = at + 6;
        switch (function) {
        case 0x0103: // SetMapMode
            if (parameters >= 1)
                set16(out, p, 8);
            break;
        case 0x020D: // SetViewportOrg
        case 0x0211: // OffsetViewportOrg
            if (parameters >= 2) {
                set16(out, p, 0);
                set16(out, p + 2, 0);
            }
            break;
        case 0x020E: // SetViewportExt
            if (parameters >= 2) {
                set16(out, p, device->height);
                set16(out, p + 2, device->width);
            }
            break;
        case 0x0412: // ScaleViewportExt
            if (parameters >= 4)
                for (size_t i = 0; i < 4; ++i)
                    set16(out, p + 2 * i, 1);
            break;
        case 0x02FB: // CreateFontIndirect
            if (parameters >= 4) {
                const auto index = fonts->size();
                fonts->push_back(FontRequest{static_cast<int16_t>(get16(out, p)),
                                             static_cast<int16_t>(get16(out, p + 2))});
                set16(out, p + 6, index < 0x7FFF ? static_cast<int>(index) : -1);
            }
            break;
        default:
            break;
        }
        at += static_cast<size_t>(words) * 2;
    }
    return out;
}

} // namespace

bool playMetafile(const uint8_t* data, size_t size, Canvas& canvas)
{
    Frame frame;
    if (!checkMetafile(data, size, &frame, nullptr))
        return false;
    Player player;
    player.canvas = &canvas;
    DeviceSize device;
    const std::vector<uint8_t> mapped =
        withFrameMapping(data, size, frame.longestRecordWords, &device, &player.fonts);
    Api api;
    if (!api.get())
        return false;
    api.get()->device_data = &player;
    if (!api.open(mapped.data(), mapped.size()))
        return false;
    // The scan gathers the objects and the extent of what is drawn; the extent
    // is not the picture's frame, which the device rectangle is.
    wmfD_Rect bounds;
    std::memset(&bounds, 0, sizeof bounds);
    if (wmf_scan(api.get(), 0, &bounds) != wmf_E_None)
        return false;
    canvas.begin(Rect{Point{0, 0}, Point{static_cast<double>(device.width),
                                         static_cast<double>(device.height)}});
    if (wmf_play(api.get(), 0, &bounds) != wmf_E_None)
        return false;
    flushLead(player);
    // libwmf must not reach the player's bitmaps after this function returns.
    api.get()->device_data = nullptr;
    return true;
}

} // namespace tarnvell::platform::wmf
