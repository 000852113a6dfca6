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

// What the callbacks reach through API->device_data.
struct Player {
    Canvas* canvas = nullptr;
    // Bitmaps handed to the player by bmp_read; all of them are released with
    // the player, also those the player never hands back to bmp_free.
    std::vector<std::unique_ptr<Bitmap>> bitmaps;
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

Text fontOf(const wmfFont* font)
{
    Text text;
    if (!font)
        return text;
    text.charset = font->lfCharSet;
    if (font->lfFaceName)
        text.face.assign(font->lfFaceName, strnlen(font->lfFaceName, 64));
    text.weight = font->lfWeight;
    text.italic = font->lfItalic != 0;
    text.underline = font->lfUnderline != 0;
    text.strikeOut = font->lfStrikeOut != 0;
    text.angle = font->lfEscapement / 10.0;
    return text;
}

void drawArc(wmfAPI* api, wmfDrawArc_t* a, ArcKind kind)
{
    playerOf(api).canvas->arc(stateOf(a->dc), kind, rectOf(a->TL, a->BR), pointOf(a->start),
                              pointOf(a->end));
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

void drawText(wmfAPI* api, wmfDrawText_t* t)
{
    if (!t->str || !t->dc)
        return;
    Text text = fontOf(t->dc->font);
    text.bytes = t->str;
    text.height = std::isfinite(t->font_height) ? std::fabs(t->font_height) : 0;
    text.origin = pointOf(t->pt);
    playerOf(api).canvas->text(stateOf(t->dc), text);
}

void userDataNothing(wmfAPI*, wmfUserData_t*) {}

// Font callbacks of the lite interface: the painter chooses the real font.
void fontMap(wmfAPI*, wmfFont*) {}

float stringWidth(wmfAPI* api, wmfFont* font, char* str)
{
    if (!str || !api->device_data)
        return 0;
    Text text = fontOf(font);
    text.bytes = str;
    text.height = 1;
    const double width = playerOf(api).canvas->textWidth(text);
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

// The picture's frame is what the program shows: the bytes are played with a
// few records in front that map the frame (or the window the metafile sets
// itself, as the system does) onto a device square of kDeviceExtent units.
constexpr int kDeviceExtent = 10000;

// libwmf sizes its record buffer by the header's longest-record field, which
// a damaged file may set to gigabytes: the copy carries the measured value.
std::vector<uint8_t> withFrameMapping(const uint8_t* data, size_t size, uint32_t longestRecordWords)
{
    const int left = frameValue(data, 6);
    const int top = frameValue(data, 8);
    int width = frameValue(data, 10) - left;
    int height = frameValue(data, 12) - top;
    width = std::clamp(width == 0 ? 1 : width, -32768, 32767);
    height = std::clamp(height == 0 ? 1 : height, -32768, 32767);

    std::vector<uint8_t> prefix;
    putRecord(prefix, 0x0103, {8}); // SetMapMode(MM_ANISOTROPIC)
    putRecord(prefix, 0x020B, {top, left}); // SetWindowOrg
    putRecord(prefix, 0x020C, {height, width}); // SetWindowExt
    putRecord(prefix, 0x020D, {0, 0}); // SetViewportOrg
    putRecord(prefix, 0x020E, {kDeviceExtent, kDeviceExtent}); // SetViewportExt

    constexpr size_t kHeadersEnd = 22 + 18;
    std::vector<uint8_t> out(data, data + kHeadersEnd);
    auto set32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
    };
    set32(22 + 6, static_cast<uint32_t>((size - 22 + prefix.size()) / 2)); // file size in words
    set32(22 + 12, std::max<uint32_t>(longestRecordWords, 5)); // longest record in words
    out.insert(out.end(), prefix.begin(), prefix.end());
    out.insert(out.end(), data + kHeadersEnd, data + size);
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
    const std::vector<uint8_t> mapped = withFrameMapping(data, size, frame.longestRecordWords);
    Api api;
    if (!api.get())
        return false;
    api.get()->device_data = &player;
    if (!api.open(mapped.data(), mapped.size()))
        return false;
    // The scan gathers the objects and the extent of what is drawn; the extent
    // is not the picture's frame, which the device square is.
    wmfD_Rect bounds;
    std::memset(&bounds, 0, sizeof bounds);
    if (wmf_scan(api.get(), 0, &bounds) != wmf_E_None)
        return false;
    canvas.begin(Rect{Point{0, 0}, Point{kDeviceExtent, kDeviceExtent}});
    if (wmf_play(api.get(), 0, &bounds) != wmf_E_None)
        return false;
    // libwmf must not reach the player's bitmaps after this function returns.
    api.get()->device_data = nullptr;
    return true;
}

} // namespace tarnvell::platform::wmf
