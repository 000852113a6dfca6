#pragma once

// The drawing commands of a Windows metafile as plain data. The metafile player
// (MetafilePlayer.cpp) sees libwmf's headers and no Qt; the painter side
// (MetafilePicture.cpp) sees Qt and no libwmf. Their macros clash (U8, U16, U32),
// so nothing here may include either.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnvell::platform::wmf {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

// A point in the player's device space; the canvas maps it into its picture.
struct Point {
    double x = 0;
    double y = 0;
};

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, None, InsideFrame };
enum class CapStyle { Round, Square, Flat };
enum class JoinStyle { Round, Bevel, Miter };
enum class BrushStyle { Solid, None, Hatched, Pattern };
enum class Hatch { Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross };

struct Pen {
    PenStyle style = PenStyle::Solid;
    CapStyle cap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    double width = 0; // device units; 0 is the thinnest line
    Rgb color;
};

struct Bitmap;

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    Hatch hatch = Hatch::Horizontal;
    Rgb color;
    const Bitmap* pattern = nullptr; // the tile of a pattern brush, when it has one
};

// Everything of the player's drawing state a shape needs. The player keeps the
// state stack (save/restore) and the window/viewport mapping; a command carries
// the state that is current when it is drawn.
struct State {
    Pen pen;
    Brush brush;
    Rgb textColor;
    Rgb backgroundColor;
    bool opaqueBackground = false; // hatch gaps and text cells painted in the background colour
    bool windingFill = false; // polygon fill rule: winding, else alternate
};

enum class ArcKind { Open, Chord, Pie };

// Which line of the text its origin lies on.
enum class TextAnchor { Baseline, Top, Bottom };

struct Text {
    std::string bytes; // as stored in the metafile, in its character set
    int charset = 0; // the font's character set number (128: Shift-JIS)
    int pitchAndFamily = 0; // the font's pitch and family byte (family in the high nibble)
    std::string face; // the font's face name, in the same character set
    double height = 0; // in device units: the character height, or the cell height
    bool cellHeight = false; // height counts the whole cell (ascent and descent)
    double averageWidth = 0; // average character width in device units; 0 for the font's own
    double squeeze = 1; // narrowing that fits a character into its advance
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    double angle = 0; // escapement, degrees counter-clockwise
    Point origin; // the start of the text's base line, as far as the player knows it
    // What the origin was given as. The player moves a top-anchored origin
    // down by the height (its estimate of the ascent) and leaves a
    // bottom-anchored one where it is; the painter, knowing the font, puts
    // the base line where it belongs.
    TextAnchor anchor = TextAnchor::Baseline;
};

// A device-independent bitmap as stored in the metafile (header, colours, bits).
struct Bitmap {
    std::vector<uint8_t> dib;
    int width = 0;
    int height = 0;
};

struct Rect {
    Point topLeft;
    Point bottomRight;
};

// Receives the shapes of one playing of a metafile.
class Canvas {
public:
    virtual ~Canvas() = default;

    // The device-space rectangle the whole picture occupies; comes before any shape.
    virtual void begin(const Rect& bounds) = 0;

    virtual void line(const State& state, Point from, Point to) = 0;
    virtual void polyline(const State& state, const std::vector<Point>& points) = 0;
    virtual void polygon(const State& state, const std::vector<Point>& points) = 0;
    virtual void polyPolygon(const State& state, const std::vector<std::vector<Point>>& polygons) = 0;
    // Rounded when cornerWidth and cornerHeight are positive.
    virtual void rectangle(const State& state, const Rect& rect, double cornerWidth,
                           double cornerHeight) = 0;
    virtual void ellipse(const State& state, const Rect& rect) = 0;
    virtual void arc(const State& state, ArcKind kind, const Rect& rect, Point start, Point end) = 0;
    virtual void pixel(Point at, Rgb color) = 0;
    // Filled rectangles of a region (PaintRgn, FillRgn) in the brush of the state.
    virtual void fillRects(const State& state, const std::vector<Rect>& rects) = 0;
    // Limits later drawing to the rectangles; an empty list lifts the limit.
    virtual void clip(const std::vector<Rect>& rects) = 0;
    virtual void text(const State& state, const Text& text) = 0;
    // The part (cropX, cropY, cropWidth, cropHeight) of the bitmap, in bitmap
    // pixels, drawn into the device rectangle.
    virtual void bitmap(const Bitmap& bitmap, int cropX, int cropY, int cropWidth, int cropHeight,
                        const Rect& target) = 0;

    // Width of a text one device unit high in the font, for the player's
    // alignment of centred and right-aligned text.
    virtual double textWidth(const Text& text) = 0;
};

// The frame of a placeable metafile header, in metafile units.
struct Frame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int unitsPerInch = 0;
    uint32_t longestRecordWords = 0; // measured, not the header's claim
};

// Checks the placeable header (key and checksum), the standard header and every
// record's length and parameter count before libwmf sees the bytes, so a damaged
// file is refused here and never reaches the player's unchecked reads. Returns
// false, with the reason in *why (for diagnostics only), for a damaged file.
bool checkMetafile(const uint8_t* data, size_t size, Frame* frame, std::string* why);

// Plays a checked metafile into the canvas through libwmf's player. False when
// the player gives up.
bool playMetafile(const uint8_t* data, size_t size, Canvas& canvas);

} // namespace tarnvell::platform::wmf
