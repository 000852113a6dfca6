/*
 * Converts between text and 32-bit integers. StrToInt skips leading spaces, takes one optional
 * sign, then picks hexadecimal or decimal by prefix; whatever is left must be digits to the very
 * end. Bad or overflowing text ends in a ConvertError that quotes the whole input.
 */
#include "platform/NumberText.h"

#include "platform/Error.h"

#include <cstdint>

namespace tarnvell::platform {

namespace {

[[noreturn]] void notAnInteger(const std::string& text)
{
    throw ConvertError("'" + text + "' は整数ではありません");
}

} // namespace

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int32_t StrToInt(const std::string& text)
{
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }

    bool hex = false;
    if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        hex = true;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0'
               && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }
    // Catches empty text as well as a sign or prefix with no digits after it, such as "-" or "0x".
    if (pos >= text.size())
        notAnInteger(text);

    uint64_t value = 0;
    if (hex) {
        for (; pos < text.size(); ++pos) {
            const int digit = hexDigit(text[pos]);
            if (digit < 0)
                notAnInteger(text);
            value = value * 16 + static_cast<uint64_t>(digit);
            // Testing after each digit keeps value within 32 bits, so the next multiplication
            // cannot wrap the 64-bit total.
            if (value > 0xFFFFFFFFu)
                notAnInteger(text);
        }
        // Hexadecimal values fill all 32 bits: 80000000 and above are negative.
        const auto bits = static_cast<uint32_t>(value);
        // Unsigned negation wraps by definition: "-$1" gives FFFFFFFF, which is -1.
        const uint32_t result = negative ? 0u - bits : bits;
        return static_cast<int32_t>(result);
    }

    // The negative range reaches one further, so "-2147483648" passes while "2147483648" throws.
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            notAnInteger(text);
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > limit)
            notAnInteger(text);
    }
    if (negative)
        return static_cast<int32_t>(-static_cast<int64_t>(value));
    return static_cast<int32_t>(value);
}

std::string IntToStr(int32_t value)
{
    return std::to_string(value);
}

int32_t numberText(const std::string& firstLine)
{
    return StrToInt("0" + firstLine);
}

} // namespace tarnvell::platform
