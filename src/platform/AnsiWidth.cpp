/*
 * Measures and cuts UTF-8 text in columns, counting an ASCII byte or a half-width katakana as one
 * column and other valid characters as two. ansiCharAt classifies the character at a position,
 * with utf8SequenceAt doing the strict decoding, and ansiWidth and ansiLeft walk the text by the
 * byte counts it returns. A byte that starts no valid sequence counts as one byte and one column,
 * so damaged text is still walked to its end.
 */
#include "platform/AnsiWidth.h"

namespace tarnvell::platform {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at pos, or 0 when the bytes there are
// not one (overlong forms, surrogates and values above U+10FFFF included).
size_t utf8SequenceAt(const std::string& text, size_t pos, char32_t& code)
{
    const auto byte = [&](size_t offset) {
        return static_cast<unsigned char>(text[pos + offset]);
    };
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to length - 1 bytes past the lead. A sequence cut
    // off by the end of the text gives 0.
    if (pos + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(byte(i)))
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // min catches overlong forms: E0 80 80 decodes to 0, below the 0x800 a three-byte form must
    // reach.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

// pos must lie inside the text. The byte count is at least 1, which is what lets the callers'
// loops end.
AnsiChar ansiCharAt(const std::string& text, size_t pos)
{
    if (static_cast<unsigned char>(text[pos]) < 0x80)
        return {1, 1};
    char32_t code = 0;
    const size_t length = utf8SequenceAt(text, pos, code);
    if (length == 0)
        return {1, 1};
    const bool halfWidthKatakana = code >= 0xFF61 && code <= 0xFF9F;
    return {length, halfWidthKatakana ? 1 : 2};
}

int ansiWidth(const std::string& text)
{
    int width = 0;
    for (size_t pos = 0; pos < text.size();) {
        const AnsiChar c = ansiCharAt(text, pos);
        width += c.width;
        pos += c.bytes;
    }
    return width;
}

// Stops before the first character that would pass maxWidth, so no valid sequence is split: two
// kanji cut at width 3 leave one kanji, 2 columns wide.
std::string ansiLeft(const std::string& text, int maxWidth)
{
    int width = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const AnsiChar c = ansiCharAt(text, pos);
        if (width + c.width > maxWidth)
            break;
        width += c.width;
        pos += c.bytes;
    }
    return text.substr(0, pos);
}

std::string asciiLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace tarnvell::platform
