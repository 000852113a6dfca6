// Pixel checks of metafile drawing on small metafiles written here: arcs and
// pies at their angles, the frame against a file's own viewport, Symbol-font
// text, font sizes and widths, pattern brushes and fills that meet edge to edge.
#include "support/MetafileWriter.h"
#include "platform/pictures/MetafileFonts.h"
#include "platform/pictures/MetafilePicture.h"
#include "support/TestEnvironment.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

using tarnvell::platform::MetafilePicture;
using tarnvell::test::MetafileWriter;
using tarnvell::test::TempFolder;

namespace {

constexpr uint32_t kRed = 0x0000FF; // COLORREF: 0x00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint16_t kNullPen = 5;

bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance &&
           std::abs(a.blue() - b.blue()) < tolerance;
}

// A 1000 x 1000 unit picture (one inch) whose window is its frame.
MetafileWriter square()
{
    MetafileWriter wmf(0, 0, 1000, 1000, 1000);
    wmf.setWindowOrg(0, 0).setWindowExt(1000, 1000);
    return wmf;
}

QImage render(const MetafileWriter& wmf, int side)
{
    TempFolder folder;
    const MetafilePicture picture(folder.write("p.wmf", wmf.bytes()));
    QImage image = picture.render(QSize(side, side));
    if (const char* keep = std::getenv("TARNVELL_KEEP_RENDER"))
        image.save(QString::fromLocal8Bit(keep));
    return image;
}

// The smallest rectangle holding every pixel that is not white.
QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixelColor(x, y), Qt::white, 60))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The ink of the picture cut to its bounds and scaled to a small square, for
// comparing the shapes of glyphs drawn in different fonts and sizes.
QImage inkShape(const QImage& image)
{
    return image.copy(inkBounds(image))
        .convertToFormat(QImage::Format_Grayscale8)
        .scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

double shapeDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (24 * 24);
}

QImage glyph(const QString& text)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(120);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(40, 150), text);
    return image;
}

// Points of the circle (100,100)-(900,900) in a 200 x 200 picture, halfway
// through each quarter, on the curve and inside it.
const QPoint kUpperRightOnCurve(157, 43);
const QPoint kUpperLeftOnCurve(43, 43);
const QPoint kLowerLeftOnCurve(43, 157);
const QPoint kLowerRightOnCurve(157, 157);

} // namespace

TEST(MetafileDrawing, ArcRunsCounterClockwiseFromItsStartToItsEnd)
{
    MetafileWriter wmf = square();
    wmf.pen(0, 30, kRed).select(0);
    // From the east point to the north point: the upper right quarter only.
    wmf.arc(MetafileWriter::ArcKind::Arc, 100, 100, 900, 900, 900, 500, 500, 100);
    const QImage image = render(wmf, 200);
    EXPECT_TRUE(near(image.pixelColor(kUpperRightOnCurve), Qt::red));
    EXPECT_TRUE(near(image.pixelColor(kUpperLeftOnCurve), Qt::white));
    EXPECT_TRUE(near(image.pixelColor(kLowerLeftOnCurve), Qt::white));
    EXPECT_TRUE(near(image.pixelColor(kLowerRightOnCurve), Qt::white));
    // The curve starts and ends at the circle's rightmost and topmost points.
    EXPECT_TRUE(near(image.pixelColor(179, 98), Qt::red));
    EXPECT_TRUE(near(image.pixelColor(102, 21), Qt::red));
}

struct SectorCase {
    const char* name;
    MetafileWriter::ArcKind kind;
    QPoint filled;
    std::vector<QPoint> empty;
};

void PrintTo(const SectorCase& c, std::ostream* os)
{
    *os << c.name;
}

class MetafileSector : public ::testing::TestWithParam<SectorCase> {};

TEST_P(MetafileSector, FillsOnlyItsPartOfTheEllipse)
{
    const SectorCase& c = GetParam();
    MetafileWriter wmf = square();
    wmf.pen(kNullPen, 0, 0).select(0).solidBrush(kRed).select(1);
    // From the west point counter-clockwise to the north point: the lower
    // left, lower right and upper right quarters, three quarters in all.
    wmf.arc(c.kind, 100, 100, 900, 900, 100, 500, 500, 100);
    const QImage image = render(wmf, 200);
    EXPECT_TRUE(near(image.pixelColor(c.filled), Qt::red)) << c.name;
    for (const QPoint& p : c.empty)
        EXPECT_TRUE(near(image.pixelColor(p), Qt::white)) << c.name << " at " << p.x() << "," << p.y();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MetafileSector,
    ::testing::Values(
        // The pie's missing quarter is the upper left one.
        SectorCase{"pie", MetafileWriter::ArcKind::Pie, QPoint(140, 140), {QPoint(70, 70)}},
        // The chord cuts along the line from west to north: the upper left
        // corner beyond that line stays empty, the centre is filled.
        SectorCase{"chord", MetafileWriter::ArcKind::Chord, QPoint(100, 100), {QPoint(50, 50)}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MetafileDrawing, TheFrameHoldsThePictureWhateverViewportTheFileSets)
{
    MetafileWriter wmf = square();
    // A viewport that would draw the window at one and a half times its size,
    // moved by 300 units: the frame would show a zoomed crop.
    wmf.setViewportOrg(300, 300).setViewportExt(1500, 1500);
    wmf.pen(kNullPen, 0, 0).select(0).solidBrush(kBlue).select(1);
    wmf.rectangle(0, 0, 1000, 1000);
    wmf.solidBrush(kRed).select(2);
    wmf.rectangle(900, 900, 1000, 1000);
    const QImage image = render(wmf, 100);
    EXPECT_TRUE(near(image.pixelColor(2, 2), Qt::blue));
    EXPECT_TRUE(near(image.pixelColor(85, 85), Qt::blue));
    EXPECT_TRUE(near(image.pixelColor(95, 95), Qt::red));
    EXPECT_TRUE(near(image.pixelColor(99, 99), Qt::red));
}

TEST(MetafileDrawing, SymbolFontBytesShowTheSymbolsTheyStandFor)
{
    using tarnvell::platform::wmf::decodeMetafileText;
    EXPECT_EQ(decodeMetafileText("\xA3\xB3\x44\xB9\x61", 2, QStringLiteral("Symbol")),
              QString::fromUtf8("≤≥Δ≠α"));
    // The face decides also in the default character set, as most equation
    // editors write it.
    EXPECT_EQ(decodeMetafileText("\xA3", 1, QStringLiteral("Symbol")), QString::fromUtf8("≤"));
    EXPECT_EQ(decodeMetafileText("\xE6\xE7\xE8", 1, QStringLiteral("Symbol")),
              QString::fromUtf8("⎛⎜⎝"));
    EXPECT_EQ(decodeMetafileText("\xFC", 2, QStringLiteral("Wingdings")), QString::fromUtf8("✓"));
    EXPECT_EQ(decodeMetafileText("\xA3", 0, QStringLiteral("Times New Roman")),
              QString::fromUtf8("£"));

    MetafileWriter wmf = square();
    wmf.setBkMode(1).textColor(0);
    wmf.font(-600, 2, "Symbol").select(0);
    wmf.textOut(300, 100, "\xA3");
    const QImage shape = inkShape(render(wmf, 200));
    const double toLessEqual = shapeDifference(shape, inkShape(glyph(QString::fromUtf8("≤"))));
    const double toPound = shapeDifference(shape, inkShape(glyph(QString::fromUtf8("£"))));
    EXPECT_LT(toLessEqual, toPound / 2) << toLessEqual << " " << toPound;
}

namespace {

QRect textInk(const MetafileWriter::LogicalFont& request, const std::string& text)
{
    MetafileWriter wmf = square();
    wmf.setBkMode(1).textColor(0);
    wmf.font(request).select(0);
    wmf.textOut(50, 300, text);
    return inkBounds(render(wmf, 400));
}

MetafileWriter::LogicalFont arial(int16_t height, int16_t width)
{
    MetafileWriter::LogicalFont request;
    request.height = height;
    request.width = width;
    request.face = "Arial";
    return request;
}

} // namespace

TEST(MetafileDrawing, FontWidthSetsTheTextsExtent)
{
    const QRect natural = textInk(arial(-100, 0), "Hamburgefonts");
    const QRect wide = textInk(arial(-100, 60), "Hamburgefonts");
    const QRect narrow = textInk(arial(-100, 30), "Hamburgefonts");
    ASSERT_FALSE(natural.isEmpty());
    // Half the average character width, half the extent; the height stays.
    EXPECT_NEAR(static_cast<double>(narrow.width()) / wide.width(), 0.5, 0.04);
    EXPECT_NEAR(narrow.height(), wide.height(), 2);
    // Arial's own average width is about 0.44 of its character height, so a
    // width of 0.6 of the height draws the text wider than the font's own.
    EXPECT_NEAR(static_cast<double>(wide.width()) / natural.width(), 0.60 / 0.44, 0.1);
}

TEST(MetafileDrawing, PositiveFontHeightCountsTheWholeCell)
{
    const QRect character = textInk(arial(-200, 0), "H");
    const QRect cell = textInk(arial(200, 0), "H");
    ASSERT_FALSE(character.isEmpty());
    // Arial's cell is about 1.15 times its character height.
    EXPECT_NEAR(static_cast<double>(cell.height()) / character.height(), 1 / 1.15, 0.06);
}

TEST(MetafileDrawing, EscapementTurnsTheText)
{
    MetafileWriter::LogicalFont request = arial(-100, 0);
    request.escapement = 900;
    MetafileWriter wmf = square();
    wmf.setBkMode(1).textColor(0);
    wmf.font(request).select(0);
    wmf.textOut(500, 900, "Hamburgefonts");
    const QRect ink = inkBounds(render(wmf, 400));
    ASSERT_FALSE(ink.isEmpty());
    // Upward from its origin.
    EXPECT_GT(ink.height(), 3 * ink.width());
    EXPECT_LT(ink.bottom(), 370);
}

TEST(MetafileDrawing, PatternBrushRepeatsItsBitmap)
{
    // Two red rows, then two white ones.
    const std::string dib = tarnvell::test::monochromeDib(
        {"11111111", "11111111", "00000000", "00000000", "11111111", "11111111", "00000000", "00000000"},
        kWhite, kRed);
    MetafileWriter wmf = square();
    wmf.pen(kNullPen, 0, 0).select(0).dibPatternBrush(dib).select(1);
    wmf.rectangle(0, 0, 1000, 1000);
    const QImage image = render(wmf, 64);
    int redRows = 0;
    int whiteRows = 0;
    for (int y = 4; y < 60; ++y) {
        const QColor colour = image.pixelColor(20, y);
        const bool red = near(colour, Qt::red);
        const bool white = near(colour, Qt::white);
        EXPECT_TRUE(red || white) << "row " << y;
        redRows += red ? 1 : 0;
        whiteRows += white ? 1 : 0;
        // Stripes run across: the whole row has the colour.
        EXPECT_TRUE(near(image.pixelColor(50, y), colour)) << "row " << y;
    }
    EXPECT_EQ(redRows, 28);
    EXPECT_EQ(whiteRows, 28);
}

TEST(MetafileDrawing, ShapesThatMeetLeaveNoSeam)
{
    MetafileWriter wmf = square();
    wmf.pen(kNullPen, 0, 0).select(0).solidBrush(kBlue).select(1);
    // Bands of a gradient meeting at edges that fall between pixels.
    for (int16_t left = 0; left < 1000; left += 77)
        wmf.polygon({{left, 0}, {static_cast<int16_t>(left + 77), 0},
                     {static_cast<int16_t>(left + 77), 1000}, {left, 1000}});
    const QImage image = render(wmf, 150);
    for (int x = 0; x < 150; ++x)
        ASSERT_EQ(image.pixelColor(x, 75), QColor(Qt::blue)) << "column " << x;
}

TEST(MetafileDrawing, JapaneseTextPlacedByteByByteKeepsItsCharacters)
{
    // 日本語 in the Japanese code page, once as one text and once with the
    // advance of every byte, which has the characters handed over byte by byte.
    const std::string japanese = "\x93\xFA\x96\x7B\x8C\xEA";
    auto inkOf = [&](bool byteByByte) {
        MetafileWriter wmf = square();
        wmf.setBkMode(1).textColor(0);
        wmf.font(-250, 128, "MS Mincho").select(0);
        if (byteByByte)
            wmf.extTextOut(50, 300, japanese, {125, 125, 125, 125, 125, 125});
        else
            wmf.textOut(50, 300, japanese);
        const QImage image = render(wmf, 200);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return std::make_pair(dark, inkBounds(image));
    };
    const auto [wholeDark, whole] = inkOf(false);
    const auto [bytesDark, bytes] = inkOf(true);
    ASSERT_GT(wholeDark, 100);
    EXPECT_NEAR(static_cast<double>(bytesDark) / wholeDark, 1.0, 0.25);
    EXPECT_NEAR(bytes.width(), whole.width(), whole.width() / 5);
    EXPECT_NEAR(bytes.height(), whole.height(), 3);
}

struct AnchorCase {
    const char* name;
    uint16_t align; // SetTextAlign's vertical part
    double baselineBelowOrigin; // in character heights, for Arial
};

void PrintTo(const AnchorCase& c, std::ostream* os)
{
    *os << c.name;
}

class MetafileTextAnchor : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(MetafileTextAnchor, PutsTheBaseLineWhereTheAlignmentSays)
{
    const AnchorCase& c = GetParam();
    MetafileWriter wmf = square();
    wmf.setBkMode(1).textColor(0).setTextAlign(c.align);
    wmf.font(arial(-200, 0)).select(0);
    wmf.textOut(100, 500, "H");
    const QRect ink = inkBounds(render(wmf, 400));
    ASSERT_FALSE(ink.isEmpty());
    // "H" stands on the base line; 400 pixels for 1000 units.
    const double baseline = (500 + c.baselineBelowOrigin * 200) * 0.4;
    EXPECT_NEAR(ink.bottom() + 1, baseline, 2.5) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Anchors, MetafileTextAnchor,
                         ::testing::Values(AnchorCase{"top", 0, 0.905}, AnchorCase{"baseline", 24, 0},
                                           AnchorCase{"bottom", 8, -0.212}),
                         [](const auto& param) { return std::string(param.param.name); });
