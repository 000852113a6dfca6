/*
 * Loads a Windows metafile, works out its size in pixels and paints it onto a QImage. Construction
 * reads the bytes up to a bound, has them checked and keeps them with the frame; sizeAt turns that
 * frame into pixels, and render plays the bytes anew on each call. Playing drives a PainterCanvas,
 * whose begin must set the mapping before a drawing call has any effect. Closed shapes go through
 * fillAndStroke and setPen, texts through the font functions and realize. The painter's pen,
 * antialiasing hint and clip carry over from one call to the next. Input that cannot be read or
 * played ends in a PictureError.
 */
#include "platform/pictures/MetafilePicture.h"

#include "platform/pictures/MetafileCanvas.h"
#include "platform/pictures/MetafileFonts.h"
#include "platform/FileOps.h"
#include "platform/pictures/PictureError.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <map>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvell::platform {

namespace {

// 64 MiB, or 67108864 bytes. A file of exactly this size is still accepted; readMetafileBytes
// makes room for one byte more to tell a larger one.
constexpr qint64 kMaxMetafileBytes = 64LL * 1024 * 1024;
QColor colorOf(wmf::Rgb rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

Qt::BrushStyle hatchOf(wmf::Hatch hatch)
{
    switch (hatch) {
    case wmf::Hatch::Horizontal: return Qt::HorPattern;
    case wmf::Hatch::Vertical: return Qt::VerPattern;
    case wmf::Hatch::ForwardDiagonal: return Qt::FDiagPattern;
    case wmf::Hatch::BackwardDiagonal: return Qt::BDiagPattern;
    case wmf::Hatch::Cross: return Qt::CrossPattern;
    case wmf::Hatch::DiagonalCross: return Qt::DiagCrossPattern;
    }
    // Reached only by a value outside the cases above; the switch has no default, so a compiler
    // can warn when an enumerator is left out.
    return Qt::HorPattern;
}

// Infinities and NaN become 0 instead of going to a limit: std::clamp would hand a NaN straight
// through to the painter.
double clampCoordinate(double value)
{
    // QPainter works in fixed point internally; keep far-away points far away
    // without overflowing it.
    if (!std::isfinite(value))
        return 0;
    return std::clamp(value, -1.0e6, 1.0e6);
}

// Paints the player's shapes onto a QImage, mapping the picture's device
// rectangle onto the whole image.
class PainterCanvas : public wmf::Canvas {
public:
    // The painter is opened on the caller's image, which must outlive this canvas; painting ends
    // when the canvas is destroyed.
    explicit PainterCanvas(QImage& image) : m_image(image), m_painter(&image)
    {
        // Fills are drawn without antialiasing, as the system draws them:
        // shapes that meet edge to edge (bands of a gradient) then leave no
        // seam of half-covered pixels between them. Lines and text are smoothed.
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }

    // Sets the mapping that map and mapRect use. Bounds from (100, 50) to (300, 150) on an image
    // of 100 by 100 pixels give scales of 0.5 and 1, so the point (200, 100) lands on pixel (50,
    // 50).
    void begin(const wmf::Rect& bounds) override
    {
        const double width = bounds.bottomRight.x - bounds.topLeft.x;
        const double height = bounds.bottomRight.y - bounds.topLeft.y;
        // Empty or reversed bounds, and NaN, fail this test. The drawing methods then do nothing
        // and textWidth returns 0, so no scale is ever derived from a division by zero.
        m_usable = width > 0 && height > 0;
        if (!m_usable)
            return;
        m_originX = bounds.topLeft.x;
        m_originY = bounds.topLeft.y;
        m_scaleX = m_image.width() / width;
        m_scaleY = m_image.height() / height;
    }

    void line(const wmf::State& state, wmf::Point from, wmf::Point to) override
    {
        // setPen comes last in the test because it changes the painter; for the null pen it
        // returns false and nothing is drawn.
        if (!m_usable || !setPen(state))
            return;
        m_painter.drawLine(map(from), map(to));
    }

    void polyline(const wmf::State& state, const std::vector<wmf::Point>& points) override
    {
        if (!m_usable || points.size() < 2 || !setPen(state))
            return;
        m_painter.drawPolyline(mapAll(points));
    }

    void polygon(const wmf::State& state, const std::vector<wmf::Point>& points) override
    {
        if (!m_usable || points.size() < 2)
            return;
        QPainterPath path;
        // The rule decides what self-crossing outlines enclose: the middle of a five-pointed star
        // is filled under the winding rule and left open under the odd-even rule.
        path.setFillRule(state.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
        path.addPolygon(mapAll(points));
        path.closeSubpath();
        fillAndStroke(state, path);
    }

    // All polygons go into one path, so the fill rule works across them: under the odd-even rule a
    // small square inside a larger one becomes a hole. Filling them one by one would cover it.
    void polyPolygon(const wmf::State& state,
                     const std::vector<std::vector<wmf::Point>>& polygons) override
    {
        if (!m_usable)
            return;
        QPainterPath path;
        path.setFillRule(state.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
        for (const auto& points : polygons) {
            // A polygon of fewer than two points is left out without dropping the others.
            if (points.size() < 2)
                continue;
            path.addPolygon(mapAll(points));
            path.closeSubpath();
        }
        fillAndStroke(state, path);
    }

    void rectangle(const wmf::State& state, const wmf::Rect& rect, double cornerWidth,
                   double cornerHeight) override
    {
        if (!m_usable)
            return;
        QPainterPath path;
        const QRectF bounds = mapRect(rect);
        // The corner sizes are full widths and heights of the corner ellipse, so half of each is
        // the radius: a width of 20 at scale 0.5 gives 5 pixels. Radii stop at half the rectangle,
        // and sizes that are zero, negative or not finite give square corners.
        if (cornerWidth > 0 && cornerHeight > 0 && std::isfinite(cornerWidth) &&
            std::isfinite(cornerHeight))
            path.addRoundedRect(bounds, std::min(cornerWidth * m_scaleX / 2, bounds.width() / 2),
                                std::min(cornerHeight * m_scaleY / 2, bounds.height() / 2));
        else
            path.addRect(bounds);
        fillAndStroke(state, path);
    }

    void ellipse(const wmf::State& state, const wmf::Rect& rect) override
    {
        if (!m_usable)
            return;
        QPainterPath path;
        path.addEllipse(mapRect(rect));
        fillAndStroke(state, path);
    }

    // Draws counterclockwise from start to end. The two points only give directions from the
    // centre and need not lie on the ellipse.
    void arc(const wmf::State& state, wmf::ArcKind kind, const wmf::Rect& rect, wmf::Point start,
             wmf::Point end) override
    {
        if (!m_usable)
            return;
        const QRectF bounds = mapRect(rect);
        if (bounds.isEmpty())
            return;
        const QPointF centre = bounds.center();
        const double startAngle = angleOf(centre, map(start));
        double sweep = angleOf(centre, map(end)) - startAngle;
        // Keeps the sweep counterclockwise: from 90 to 0 degrees the difference is -90 and the
        // sweep 270. Equal directions give 0, which becomes a whole turn.
        if (sweep <= 0)
            sweep += 360;
        QPainterPath path;
        if (kind == wmf::ArcKind::Pie) {
            path.moveTo(centre);
            path.arcTo(bounds, startAngle, sweep);
            path.closeSubpath();
        } else {
            // Starts the path on the arc itself; arcTo alone would first draw a line from the
            // path's current position to the arc. The pie wants just that line, from the centre.
            path.arcMoveTo(bounds, startAngle);
            path.arcTo(bounds, startAngle, sweep);
            if (kind == wmf::ArcKind::Chord)
                path.closeSubpath();
        }
        if (kind == wmf::ArcKind::Open) {
            if (setPen(state)) {
                // drawPath fills as well as strokes, so the brush is taken away to leave an open
                // arc unfilled.
                m_painter.setBrush(Qt::NoBrush);
                m_painter.drawPath(path);
            }
            return;
        }
        fillAndStroke(state, path);
    }

    void pixel(wmf::Point at, wmf::Rgb color) override
    {
        if (!m_usable)
            return;
        const QPointF p = map(at);
        // At least one device pixel each way, so a dot does not vanish when the picture is scaled
        // down; at a scale of 3 it covers 3 by 3 pixels.
        m_painter.fillRect(QRectF(p, QSizeF(std::max(1.0, m_scaleX), std::max(1.0, m_scaleY))),
                           colorOf(color));
    }

    void fillRects(const wmf::State& state, const std::vector<wmf::Rect>& rects) override
    {
        if (!m_usable)
            return;
        QPainterPath path;
        for (const auto& rect : rects)
            path.addRect(mapRect(rect));
        // Works on a copy with the null pen, so fillAndStroke applies the brush without an outline
        // and the caller's state keeps its pen.
        wmf::State fillOnly = state;
        fillOnly.pen.style = wmf::PenStyle::None;
        fillAndStroke(fillOnly, path);
    }

    void clip(const std::vector<wmf::Rect>& rects) override
    {
        if (!m_usable)
            return;
        // An empty list lifts the clipping instead of hiding everything. Otherwise the new path
        // replaces the earlier clip; it does not narrow it.
        if (rects.empty()) {
            m_painter.setClipping(false);
            return;
        }
        QPainterPath path;
        for (const auto& rect : rects)
            path.addRect(mapRect(rect));
        m_painter.setClipPath(path);
    }

    void text(const wmf::State& state, const wmf::Text& text) override
    {
        if (!m_usable || text.bytes.empty())
            return;
        const double pixelHeight = text.height * m_scaleY;
        // Written as a negation so that NaN is refused too. Heights under a pixel are skipped, as
        // are those above four times the longer side: on an image of 300 by 200 the limit is 1200
        // pixels.
        if (!(pixelHeight >= 1) || pixelHeight > 4 * std::max(m_image.width(), m_image.height()))
            return;
        // The face is decoded first because the text needs it: in a symbol font the face decides
        // what the bytes mean.
        const QString face = wmf::decodeFaceName(text.face, text.charset);
        const QString shown = wmf::decodeMetafileText(text.bytes, text.charset, face);
        const Realized realized = realize(text, face, pixelHeight);
        // Hint, font, transformation and pen are changed for this text only; a transformation left
        // behind would shift everything drawn later.
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setFont(realized.font);
        // The order of the transformations matters: the origin is placed first, then the axes are
        // turned about it, so that the later steps run along the text. The angle is negated
        // because QPainter turns clockwise for positive angles.
        m_painter.translate(map(text.origin));
        if (text.angle != 0 && std::isfinite(text.angle))
            m_painter.rotate(-text.angle);
        // Must come before the scaling, since the correction is already in final pixels and would
        // otherwise be scaled twice.
        m_painter.translate(0, baselineCorrection(text, realized));
        m_painter.scale(realized.scale * realized.stretch, realized.scale);
        // The background goes under the text, and is measured in the unscaled font because the
        // scaling above stretches both alike.
        if (state.opaqueBackground) {
            const QFontMetricsF metrics(realized.font);
            m_painter.fillRect(QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(shown),
                                      metrics.height()),
                               colorOf(state.backgroundColor));
        }
        m_painter.setPen(colorOf(state.textColor));
        m_painter.drawText(QPointF(0, 0), shown);
        m_painter.restore();
    }

    // Draws the cropped part of a bitmap into the target. In a picture 100 rows high, a cropY of
    // 10 with a cropHeight of 20 takes 20 rows starting at row 70 from the top.
    void bitmap(const wmf::Bitmap& bitmap, int cropX, int cropY, int cropWidth, int cropHeight,
                const wmf::Rect& target) override
    {
        if (!m_usable || cropWidth <= 0 || cropHeight <= 0)
            return;
        const QImage& picture = decoded(bitmap);
        if (picture.isNull())
            return;
        // The crop counts rows from the bottom, as the bitmap stores them.
        const QRect source(cropX, picture.height() - cropY - cropHeight, cropWidth, cropHeight);
        // Whole pixels: bands of one picture drawn side by side meet exactly.
        const QRectF area = mapRect(target);
        // A QRect made from two points includes the second, hence the -1. An area from 10.4 to
        // 20.6 covers pixels 10 to 20, and a neighbour starting at 20.6 begins at 21, with neither
        // gap nor overlap.
        const QRect pixels(QPoint(static_cast<int>(std::lround(area.left())),
                                  static_cast<int>(std::lround(area.top()))),
                           QPoint(static_cast<int>(std::lround(area.right())) - 1,
                                  static_cast<int>(std::lround(area.bottom())) - 1));
        // A target whose opposite edges round to the same pixel has no pixels to draw.
        if (pixels.isEmpty())
            return;
        m_painter.drawImage(pixels, picture, source);
    }

    // Returns the width in the picture's own units, not in pixels, and leaves the text's angle out
    // of account. Uses the same realize as text, so measuring and drawing agree on font and
    // stretch.
    double textWidth(const wmf::Text& text) override
    {
        // Measured at a large size and scaled down: small sizes are hinted.
        constexpr double kProbeHeight = 100;
        const double pixelHeight = text.height * m_scaleY;
        if (!m_usable || !(pixelHeight > 0) || !std::isfinite(pixelHeight))
            return 0;
        // Height and average width grow by the same factor, which keeps the stretch in proportion.
        // A height of 20 at scale 0.5 is 10 pixels, so the factor is 10.
        const double factor = kProbeHeight / pixelHeight;
        wmf::Text probe = text;
        probe.height *= factor;
        probe.averageWidth *= factor;
        const QString face = wmf::decodeFaceName(text.face, text.charset);
        const Realized realized = realize(probe, face, kProbeHeight);
        const double pixels = QFontMetricsF(realized.font)
                                  .horizontalAdvance(wmf::decodeMetafileText(text.bytes, text.charset, face)) *
                              realized.scale * realized.stretch;
        // Undoes the enlargement, then the mapping: 550 pixels measured with a factor of 10 are 55
        // pixels, or 110 units at a horizontal scale of 0.5.
        return pixels / factor / m_scaleX;
    }

private:
    QPointF map(wmf::Point p) const
    {
        return QPointF(clampCoordinate((p.x - m_originX) * m_scaleX),
                       clampCoordinate((p.y - m_originY) * m_scaleY));
    }

    QPolygonF mapAll(const std::vector<wmf::Point>& points) const
    {
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(points.size()));
        for (const auto& p : points)
            polygon << map(p);
        return polygon;
    }

    // Normalized because the corners may come in any order; a negative width or height would count
    // as empty.
    QRectF mapRect(const wmf::Rect& rect) const
    {
        return QRectF(map(rect.topLeft), map(rect.bottomRight)).normalized();
    }

    // The angle in degrees, counterclockwise from the right as QPainterPath counts it. The y
    // difference is reversed because y grows downwards: a point straight above the centre gives
    // 90.
    static double angleOf(QPointF centre, QPointF p)
    {
        return std::atan2(centre.y() - p.y(), p.x() - centre.x()) * 180.0 / M_PI;
    }

    // Sets the painter's pen from the state; false for the null pen.
    bool setPen(const wmf::State& state)
    {
        const wmf::Pen& pen = state.pen;
        if (pen.style == wmf::PenStyle::None) {
            m_painter.setPen(Qt::NoPen);
            return false;
        }
        QPen qpen(colorOf(pen.color));
        // A pen has one width but the axes may scale differently, so the mean is used: a width of
        // 4 at scales of 0.5 and 1 becomes 3 pixels.
        const double width = pen.width * (m_scaleX + m_scaleY) / 2;
        // A width under one pixel draws the thinnest line, as the system does.
        qpen.setWidthF(width >= 1 && width < 1.0e4 ? width : 0);
        switch (pen.style) {
        case wmf::PenStyle::Dash: qpen.setStyle(Qt::DashLine); break;
        case wmf::PenStyle::Dot: qpen.setStyle(Qt::DotLine); break;
        case wmf::PenStyle::DashDot: qpen.setStyle(Qt::DashDotLine); break;
        case wmf::PenStyle::DashDotDot: qpen.setStyle(Qt::DashDotDotLine); break;
        default: qpen.setStyle(Qt::SolidLine); break;
        }
        switch (pen.cap) {
        case wmf::CapStyle::Square: qpen.setCapStyle(Qt::SquareCap); break;
        case wmf::CapStyle::Flat: qpen.setCapStyle(Qt::FlatCap); break;
        default: qpen.setCapStyle(Qt::RoundCap); break;
        }
        switch (pen.join) {
        case wmf::JoinStyle::Bevel: qpen.setJoinStyle(Qt::BevelJoin); break;
        case wmf::JoinStyle::Miter: qpen.setJoinStyle(Qt::MiterJoin); break;
        default: qpen.setJoinStyle(Qt::RoundJoin); break;
        }
        m_painter.setPen(qpen);
        // Stays on after this call, which is why fillAndStroke switches it off again before
        // filling.
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        return true;
    }

    // Fills the path as the brush says (hatches over the background colour when
    // the background is opaque), then outlines it with the pen.
    void fillAndStroke(const wmf::State& state, const QPainterPath& path)
    {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        const wmf::Brush& brush = state.brush;
        switch (brush.style) {
        case wmf::BrushStyle::None:
            break;
        case wmf::BrushStyle::Hatched:
            // A hatch brush paints only its lines, so an opaque background has to be laid down
            // first.
            if (state.opaqueBackground)
                m_painter.fillPath(path, colorOf(state.backgroundColor));
            m_painter.fillPath(path, QBrush(colorOf(brush.color), hatchOf(brush.hatch)));
            break;
        case wmf::BrushStyle::Pattern:
            // The tile repeats in device pixels from the picture's corner, as
            // the system lays a pattern brush.
            if (brush.pattern && !decoded(*brush.pattern).isNull()) {
                m_painter.fillPath(path, QBrush(decoded(*brush.pattern)));
                break;
            }
            // A pattern that is missing or cannot be decoded falls back to the brush's plain
            // colour.
            m_painter.fillPath(path, colorOf(brush.color));
            break;
        case wmf::BrushStyle::Solid:
            m_painter.fillPath(path, colorOf(brush.color));
            break;
        }
        // The outline comes after the fill, which would otherwise cover its inner half.
        if (setPen(state)) {
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawPath(path);
        }
    }

    // A font of the text's face at a whole pixel size, the scale that brings
    // it to the exact height, and the horizontal stretch that gives it the
    // average character width asked for.
    struct Realized {
        QFont font;
        double scale = 1;
        double stretch = 1;
    };

    // Builds the font in a fixed order: face and style first, then the size, which may depend on
    // the font's own metrics, then the stretch, which is measured at that size.
    Realized realize(const wmf::Text& text, const QString& face, double pixelHeight)
    {
        Realized result;
        QFont& font = result.font;
        font.setFamilies(wmf::familiesFor(face, text.charset, text.pitchAndFamily));
        // A weight of 0 or less counts as unspecified and becomes 400; the rest are held to the
        // range 100 to 900.
        font.setWeight(static_cast<QFont::Weight>(std::clamp(text.weight > 0 ? text.weight : 400, 100, 900)));
        font.setItalic(text.italic);
        font.setUnderline(text.underline);
        font.setStrikeOut(text.strikeOut);
        // Pair adjustments would change the widths that textWidth reports and the average width is
        // matched against.
        font.setKerning(false);
        double emHeight = pixelHeight;
        // Asked before the pixel size is set, so that the cache key in emPerCell does not vary
        // with the size.
        if (text.cellHeight)
            emHeight *= emPerCell(font);
        const int pixelSize = std::max(1, static_cast<int>(std::lround(emHeight)));
        font.setPixelSize(pixelSize);
        // Makes up for the rounding: a height of 12.4 gives a font of 12 pixels and a scale of
        // about 1.033.
        result.scale = emHeight / pixelSize;
        if (text.averageWidth > 0 && std::isfinite(text.averageWidth)) {
            const double natural = averageCharWidth(font) * result.scale;
            // The ratio of the width wanted to the width the font has: an average of 8 at scale
            // 0.5 is 4 pixels, and against a natural 5 the stretch is 0.8. The limits keep extreme
            // records from collapsing or exploding the text.
            if (natural > 0)
                result.stretch = std::clamp(text.averageWidth * m_scaleX / natural, 0.01, 100.0);
        }
        // Narrows the text further, on top of the stretch. Values outside 0 to 1 are ignored, so
        // this never widens it.
        if (text.squeeze > 0 && text.squeeze < 1)
            result.stretch *= text.squeeze;
        return result;
    }

    // How far the base line lies below the origin the player gave, in pixels
    // along the text's own downward direction.
    double baselineCorrection(const wmf::Text& text, const Realized& realized) const
    {
        const QFontMetricsF metrics(realized.font);
        // For Top the origin counts as lying one text height below the top of the cell: with a
        // height of 20 pixels and an ascent of 16 the result is -4, moving the base line up to 16
        // below the top. For Bottom it moves up by the descent.
        switch (text.anchor) {
        case wmf::TextAnchor::Top: return metrics.ascent() * realized.scale - text.height * m_scaleY;
        case wmf::TextAnchor::Bottom: return -metrics.descent() * realized.scale;
        case wmf::TextAnchor::Baseline: break;
        }
        return 0;
    }

    // A positive font height counts the whole cell, ascent and descent; the
    // character height the font is set in is that share of it.
    double emPerCell(const QFont& font)
    {
        // The ratio is taken at 100 pixels and reused for other heights. An ascent of 90 and a
        // descent of 25 make a cell of 115 and a ratio of about 0.87, so a cell of 23 pixels calls
        // for a font of 20.
        const QString key = font.key();
        const auto found = m_emPerCell.find(key);
        if (found != m_emPerCell.end())
            return found->second;
        QFont probe = font;
        probe.setPixelSize(100);
        const QFontMetricsF metrics(probe);
        const double cell = metrics.ascent() + metrics.descent();
        const double ratio = cell > 0 ? 100 / cell : 1;
        m_emPerCell.emplace(key, ratio);
        return ratio;
    }

    // The average character width the system gives a font and a width in a
    // font record asks for: the weighted mean over the lower-case letters and
    // the space that fonts of its time state (newer fonts such as Liberation
    // state a plain mean over all their characters, which is far wider).
    double averageCharWidth(const QFont& font)
    {
        // Weights for a to z in order, then the space. They add up to 1000, the divisor below, so
        // a font whose characters are all 6 pixels wide averages 6.
        static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                             56, 17, 4,  49, 56, 71,  31, 10, 18, 3,  18, 2, 166};
        // The font already has its pixel size here and the key includes it, as it must: the cached
        // width is in pixels of that size.
        const QString key = font.key();
        const auto found = m_averageWidth.find(key);
        if (found != m_averageWidth.end())
            return found->second;
        const QFontMetricsF metrics(font);
        double sum = 0;
        for (int i = 0; i < 26; ++i)
            sum += kWeights[i] * metrics.horizontalAdvance(QChar(u'a' + i));
        sum += kWeights[26] * metrics.horizontalAdvance(QChar(u' '));
        const double width = sum / 1000;
        m_averageWidth.emplace(key, width);
        return width;
    }

    // Decodes each bitmap once per canvas. The key is the address, not the contents, so a bitmap
    // must stay in place and unchanged while the canvas is in use. A failed decoding is kept as a
    // null image and not tried again. The returned reference stays valid because a std::map does
    // not move its entries.
    const QImage& decoded(const wmf::Bitmap& bitmap)
    {
        auto found = m_decoded.find(&bitmap);
        if (found == m_decoded.end())
            found = m_decoded.emplace(&bitmap, decodeDib(bitmap.dib)).first;
        return found->second;
    }

    // A device-independent bitmap from a metafile record, decoded by Qt's BMP
    // reader behind a file header made for it.
    static QImage decodeDib(const std::vector<uint8_t>& dib)
    {
        // 12 bytes is the smallest header handled, and enough for the reads at offsets 0 and 10
        // below.
        if (dib.size() < 12)
            return {};
        auto le16 = [&](size_t at) { return static_cast<uint32_t>(dib[at] | (dib[at + 1] << 8)); };
        auto le32 = [&](size_t at) { return le16(at) | (le16(at + 2) << 16); };
        const uint32_t headerSize = le32(0);
        uint64_t paletteBytes = 0;
        // The short header has a palette of three-byte entries, always full length: 8 bits give
        // 256 entries or 768 bytes. Above 8 bits there is none.
        if (headerSize == 12) {
            const uint32_t bits = le16(10);
            paletteBytes = bits <= 8 ? 3ULL << bits : 0;
        } else if (headerSize >= 40 && dib.size() >= 40) {
            const uint32_t bits = le16(14);
            const uint32_t compression = le32(16);
            const uint64_t used = le32(32);
            // A count of 0 means a full palette up to 8 bits and none above. The count comes from
            // the data and may be huge; in 64 bits the product below cannot overflow.
            const uint64_t entries = used ? used : (bits <= 8 ? 1ULL << bits : 0);
            paletteBytes = 4 * entries;
            // Only the 40-byte header is followed by separate colour masks, three or four of four
            // bytes each; longer headers contain them.
            if (headerSize == 40 && (compression == 3 || compression == 6))
                paletteBytes += compression == 3 ? 12 : 16;
        } else {
            return {};
        }
        // Where the pixels begin, counted from the start of the file being built: 14 bytes of file
        // header, the bitmap's header, then the palette. A 40-byte header with a full 8-bit
        // palette gives 14 + 40 + 1024 = 1078.
        const uint64_t offset = 14 + static_cast<uint64_t>(headerSize) + paletteBytes;
        const uint64_t total = 14 + dib.size();
        // Refuses a header or palette that claims to run past the data, and a total too large for
        // the 32-bit size field.
        if (offset > total || total > 0xFFFFFFFFULL)
            return {};
        QByteArray file;
        file.reserve(static_cast<qsizetype>(total));
        auto put32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        // The file header: two letters and three 32-bit values, together the 14 bytes counted in
        // offset and total.
        file.append("BM");
        put32(static_cast<uint32_t>(total));
        put32(0);
        put32(static_cast<uint32_t>(offset));
        file.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
        return QImage::fromData(file, "BMP");
    }

    QImage& m_image;
    QPainter m_painter;
    // False until begin has been given usable bounds.
    bool m_usable = false;
    double m_originX = 0;
    double m_originY = 0;
    double m_scaleX = 1;
    double m_scaleY = 1;
    std::map<QString, double> m_emPerCell;
    std::map<QString, double> m_averageWidth;
    std::map<const wmf::Bitmap*, QImage> m_decoded;
};

// Rounds a * b / c as the system's MulDiv does; c must not be 0.
int64_t mulDiv(int64_t a, int64_t b, int64_t c)
{
    // Half the divisor is added away from zero before the division cuts off: 5 / 2 gives 3 and -5
    // / 2 gives -3. The product of two 32-bit factors fits in 64 bits.
    const int64_t product = a * b;
    const int64_t half = c / 2;
    return product >= 0 ? (product + half) / c : (product - half) / c;
}

// Returns the whole file or throws a PictureError; a file that is over the limit gets its own
// message.
std::vector<uint8_t> readMetafileBytes(const std::string& path)
{
    // Only a regular file, read with a bound: a FIFO or an endless device named
    // like a metafile fails at once.
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        throw PictureError(pictureOpenErrorText(path));
    struct stat info {};
    std::vector<uint8_t> bytes;
    bool tooLarge = fstat(fd, &info) != 0 || info.st_size > kMaxMetafileBytes;
    bool failed = false;
    if (!tooLarge) {
        // One byte more than the reported size, so that an unchanged file reaches its end without
        // the buffer growing: 1000 bytes leave one free for the read that returns 0.
        bytes.resize(static_cast<size_t>(info.st_size) + 1);
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n == 0)
                break;
            if (n < 0) {
                // A read interrupted by a signal is tried again; other errors end the loop.
                failed = errno != EINTR;
                if (failed)
                    break;
                continue;
            }
            got += static_cast<size_t>(n);
            // The file held more than it reported, as one that grew or reports a size of 0 does.
            // The buffer doubles, but to no more than one byte past the limit, and filling that
            // last byte proves the file too large.
            if (got == bytes.size() && got <= static_cast<size_t>(kMaxMetafileBytes))
                bytes.resize(std::min<size_t>(got * 2, static_cast<size_t>(kMaxMetafileBytes) + 1));
        }
        tooLarge = got > static_cast<size_t>(kMaxMetafileBytes);
        bytes.resize(got);
    }
    // Closed before the checks below, which may throw.
    close(fd);
    if (tooLarge)
        throw PictureError(pictureTooLargeErrorText(path));
    if (failed)
        throw PictureError(pictureOpenErrorText(path));
    return bytes;
}

} // namespace

// Reads the file and hands over to the constructor below, so both ways in pass the same check.
MetafilePicture::MetafilePicture(const std::string& path)
    : MetafilePicture(readMetafileBytes(path), path)
{
}

// Takes over the bytes and refuses what the check does not accept. The path serves only for error
// messages, here and later in render.
MetafilePicture::MetafilePicture(std::vector<uint8_t> bytes, const std::string& path)
    : m_bytes(std::move(bytes)), m_path(path)
{
    wmf::Frame frame;
    std::string why;
    if (!wmf::checkMetafile(m_bytes.data(), m_bytes.size(), &frame, &why))
        throw PictureError(pictureDamagedErrorText(path, "メタファイル"));
    m_left = frame.left;
    m_top = frame.top;
    m_right = frame.right;
    m_bottom = frame.bottom;
    // Becomes a divisor in sizeAt, so it must not be 0.
    m_unitsPerInch = frame.unitsPerInch;
}

QSize MetafilePicture::sizeAt(int pixelsPerInch) const
{
    // As the system computes it: the frame in hundredths of a millimetre,
    // then in pixels, each step rounded.
    constexpr int64_t kHundredthMillimetresPerInch = 2540;
    // A width of 100 units at 1440 to the inch is 176.4 and becomes 176; at 96 pixels per inch
    // that is 6.65, so 7. Rounding just once could differ by a pixel.
    const int64_t width = mulDiv(m_right - m_left, kHundredthMillimetresPerInch, m_unitsPerInch);
    const int64_t height = mulDiv(m_bottom - m_top, kHundredthMillimetresPerInch, m_unitsPerInch);
    return QSize(static_cast<int>(mulDiv(width, pixelsPerInch, kHundredthMillimetresPerInch)),
                 static_cast<int>(mulDiv(height, pixelsPerInch, kHundredthMillimetresPerInch)));
}

// Stretches the picture to the given size, whatever its own proportions. An empty size gives a
// null image, not an error.
QImage MetafilePicture::render(QSize size) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw PictureError(pictureTooLargeErrorText(m_path));
    // A new QImage holds undefined pixels, and the metafile need not paint all of them.
    image.fill(Qt::white);
    bool played = false;
    {
        // The inner block destroys the canvas, and its painter with it, before the image is
        // returned.
        PainterCanvas canvas(image);
        played = wmf::playMetafile(m_bytes.data(), m_bytes.size(), canvas);
    }
    // Playing may fail partway; the half-painted image is then dropped.
    if (!played)
        throw PictureError(pictureDamagedErrorText(m_path, "メタファイル"));
    return image;
}

int screenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 0;
    // Without a primary screen, or with a resolution that rounds to 0, 96 is used, so the result
    // is always positive.
    return dpi > 0 ? dpi : 96;
}

} // namespace tarnvell::platform
