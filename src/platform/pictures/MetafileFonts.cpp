#include "platform/pictures/MetafileFonts.h"

#include <QFontDatabase>
#include <QSet>

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace tarnvell::platform::wmf {

namespace {

// The characters the Windows Symbol font draws at the codes 0x20 to 0xFF;
// codes without one (0x7F to 0x9F, 0xF0) stay blank.
constexpr char16_t kSymbolToUnicode[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, // 0x20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F, // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, // 0x38
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, // 0x40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, // 0x48
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, // 0x50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, // 0x58
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, // 0x60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, // 0x68
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, // 0x70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0020, // 0x78
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0x80
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0x88
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0x90
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0x98
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, // 0xA0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193, // 0xA8
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, // 0xB0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x2502, 0x2500, 0x21B5, // 0xB8
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, // 0xC0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, // 0xC8
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, // 0xD0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, // 0xD8
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, // 0xE0
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, // 0xE8
    0x0020, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, // 0xF0
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0020, // 0xF8
};

// The same for Wingdings, where Unicode has the picture; blank elsewhere.
constexpr char16_t kWingdingsToUnicode[224] = {
    0x0020, 0x270F, 0x2702, 0x2701, 0x0020, 0x0020, 0x0020, 0x0020, // 0x20
    0x260E, 0x2706, 0x2709, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0x28
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x2328, // 0x30
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0x38
    0x0020, 0x270C, 0x0020, 0x0020, 0x0020, 0x261C, 0x261E, 0x261D, // 0x40
    0x261F, 0x0020, 0x263A, 0x0020, 0x2639, 0x0020, 0x2620, 0x2690, // 0x48
    0x0020, 0x2708, 0x263C, 0x0020, 0x2744, 0x0020, 0x271E, 0x0020, // 0x50
    0x2720, 0x2721, 0x262A, 0x262F, 0x0020, 0x2638, 0x2648, 0x2649, // 0x58
    0x264A, 0x264B, 0x264C, 0x264D, 0x264E, 0x264F, 0x2650, 0x2651, // 0x60
    0x2652, 0x2653, 0x0020, 0x0020, 0x25CF, 0x274D, 0x25A0, 0x25A1, // 0x68
    0x0020, 0x2751, 0x2752, 0x29EB, 0x29EB, 0x25C6, 0x2756, 0x25C6, // 0x70
    0x2327, 0x2353, 0x2318, 0x2740, 0x273F, 0x275D, 0x275E, 0x0020, // 0x78
    0x0020, 0x2460, 0x2461, 0x2462, 0x2463, 0x2464, 0x2465, 0x2466, // 0x80
    0x2467, 0x2468, 0x2469, 0x0020, 0x2776, 0x2777, 0x2778, 0x2779, // 0x88
    0x277A, 0x277B, 0x277C, 0x277D, 0x277E, 0x277F, 0x0020, 0x0020, // 0x90
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0x98
    0x0020, 0x25CB, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x25AA, // 0xA0
    0x25FB, 0x0020, 0x0020, 0x2605, 0x0020, 0x0020, 0x0020, 0x0020, // 0xA8
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0xB0
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0xB8
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0xC0
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0xC8
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x232B, 0x2326, 0x0020, // 0xD0
    0x27A2, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0xD8
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0xE0
    0x2794, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x21E6, // 0xE8
    0x21E8, 0x21E7, 0x21E9, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, // 0xF0
    0x0020, 0x0020, 0x0020, 0x2717, 0x2713, 0x2612, 0x2611, 0x0020, // 0xF8
};

const QSet<QString>& installedFamilies()
{
    static const QSet<QString> families = [] {
        const QStringList list = QFontDatabase::families();
        return QSet<QString>(list.begin(), list.end());
    }();
    return families;
}

QString lowerFace(const QString& face)
{
    return face.trimmed().toCaseFolded();
}

enum class SymbolFont { None, Symbol, Wingdings, Unmapped };

// Symbol fonts number their own pictures instead of letters; which one a text
// is in decides what its bytes mean.
SymbolFont symbolFontOf(const QString& face, int charset)
{
    const QString name = lowerFace(face);
    if (name == u"symbol" || name.endsWith(u" symbol"))
        return SymbolFont::Symbol;
    if (name == u"wingdings")
        return SymbolFont::Wingdings;
    if (name.startsWith(u"wingdings") || name == u"webdings" || name == u"marlett" ||
        name == u"mt extra")
        return SymbolFont::Unmapped;
    // An unknown face in the symbol character set: the system's stand-in for
    // a missing symbol font is Symbol.
    if (charset == kSymbolCharset && !installedFamilies().contains(face.trimmed()))
        return SymbolFont::Symbol;
    return SymbolFont::None;
}

const char* codePageOf(int charset)
{
    switch (charset) {
    case kShiftJisCharset: return "CP932";
    case 129: return "CP949"; // Hangul
    case 134: return "CP936"; // simplified Chinese
    case 136: return "CP950"; // traditional Chinese
    case 161: return "CP1253"; // Greek
    case 162: return "CP1254"; // Turkish
    case 177: return "CP1255"; // Hebrew
    case 178: return "CP1256"; // Arabic
    case 186: return "CP1257"; // Baltic
    case 204: return "CP1251"; // Cyrillic
    case 222: return "CP874"; // Thai
    case 238: return "CP1250"; // Central European
    default: return "CP1252";
    }
}

QString decodeCodePage(const std::string& bytes, const char* codePage)
{
    iconv_t converter = iconv_open("UTF-8", codePage);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::string out;
    std::vector<char> input(bytes.begin(), bytes.end());
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            out.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

QString decodeWithTable(const std::string& bytes, const char16_t* table)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        text.append(code < 0x20 ? QChar(u' ') : QChar(table[code - 0x20]));
    }
    return text;
}

struct Substitute {
    const char16_t* face; // case-folded Windows face
    const char* family; // installed stand-in
};

// Metric-compatible stand-ins where Debian has one (Liberation for the core
// Windows faces, IPA for the Japanese ones), otherwise the nearest design.
constexpr Substitute kSubstitutes[] = {
    {u"times new roman", "Liberation Serif"},
    {u"times", "Liberation Serif"},
    {u"tms rmn", "Liberation Serif"},
    {u"ms serif", "Liberation Serif"},
    {u"roman", "Liberation Serif"},
    {u"garamond", "Liberation Serif"},
    {u"book antiqua", "P052"},
    {u"palatino linotype", "P052"},
    {u"bookman old style", "URW Bookman"},
    {u"century schoolbook", "C059"},
    {u"arial", "Liberation Sans"},
    {u"arial bold", "Liberation Sans"},
    {u"helvetica", "Liberation Sans"},
    {u"helv", "Liberation Sans"},
    {u"ms sans serif", "Liberation Sans"},
    {u"system", "Liberation Sans"},
    {u"small fonts", "Liberation Sans"},
    {u"tahoma", "DejaVu Sans"},
    {u"verdana", "DejaVu Sans"},
    {u"comic sans ms", "Liberation Sans"},
    {u"impact", "Nimbus Sans Narrow"},
    {u"arial narrow", "Nimbus Sans Narrow"},
    {u"courier new", "Liberation Mono"},
    {u"courier", "Liberation Mono"},
    {u"modern", "Liberation Mono"},
    {u"lucida console", "DejaVu Sans Mono"},
    {u"symbol", "Nimbus Roman"},
    {u"ｍｓ 明朝", "IPAMincho"},
    {u"ms mincho", "IPAMincho"},
    {u"ｍｓ ｐ明朝", "IPAPMincho"},
    {u"ms pmincho", "IPAPMincho"},
    {u"ｍｓ ゴシック", "IPAGothic"},
    {u"ms gothic", "IPAGothic"},
    {u"ｍｓ ｐゴシック", "IPAPGothic"},
    {u"ms pgothic", "IPAPGothic"},
    {u"ms ui gothic", "IPAPGothic"},
    {u"メイリオ", "IPAPGothic"},
    {u"meiryo", "IPAPGothic"},
};

// Windows' family nibble of the pitch-and-family byte.
constexpr int kFamilyRoman = 0x10;
constexpr int kFamilyModern = 0x30;
constexpr int kFamilyScript = 0x40;
constexpr int kFixedPitch = 0x01;

} // namespace

QStringList familiesFor(const QString& face, int charset, int pitchAndFamily)
{
    QStringList families;
    const QString name = lowerFace(face);
    for (const Substitute& substitute : kSubstitutes) {
        if (name == QStringView(substitute.face)) {
            families << QString::fromLatin1(substitute.family);
            break;
        }
    }
    // Only installed families are asked for: a face name from the file that
    // names none would make the font system search (and cache) a substitute
    // for every new name.
    if (families.isEmpty() && !face.isEmpty() && installedFamilies().contains(face.trimmed()))
        families << face.trimmed();
    if (charset == kShiftJisCharset) {
        const bool serif = name.contains(u"明朝") || name.contains(u"mincho");
        families << QString::fromLatin1(serif ? "IPAPMincho" : "IPAPGothic");
    }
    // Symbol texts are decoded to Unicode, so they need a font with Greek and
    // mathematical characters under their Unicode codes; Standard Symbols PS,
    // the design that matches Symbol, lists them only under its symbol codes,
    // which Qt does not ask for.
    if (symbolFontOf(face, charset) != SymbolFont::None)
        families << QStringLiteral("Nimbus Roman") << QStringLiteral("DejaVu Serif");
    const int family = pitchAndFamily & 0xF0;
    if (family == kFamilyModern || (pitchAndFamily & 0x03) == kFixedPitch)
        families << QStringLiteral("Liberation Mono");
    else if (family == kFamilyRoman || family == kFamilyScript)
        families << QStringLiteral("Liberation Serif");
    else
        families << QStringLiteral("Liberation Sans");
    // Characters the stand-ins lack (CJK, symbols) come from these.
    families << QStringLiteral("DejaVu Sans") << QStringLiteral("IPAPGothic")
             << QStringLiteral("Droid Sans Fallback");
    families.removeDuplicates();
    return families;
}

QString decodeFaceName(const std::string& bytes, int charset)
{
    if (charset == kSymbolCharset)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return decodeCodePage(bytes, codePageOf(charset));
}

QString decodeMetafileText(const std::string& bytes, int charset, const QString& face)
{
    switch (symbolFontOf(face, charset)) {
    case SymbolFont::Symbol: return decodeWithTable(bytes, kSymbolToUnicode);
    case SymbolFont::Wingdings: return decodeWithTable(bytes, kWingdingsToUnicode);
    case SymbolFont::Unmapped: return QString(static_cast<qsizetype>(bytes.size()), QChar(u' '));
    case SymbolFont::None: break;
    }
    return decodeCodePage(bytes, codePageOf(charset));
}

} // namespace tarnvell::platform::wmf
