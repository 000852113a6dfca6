#pragma once

#include <cstdint>
#include <string>

namespace tarnvell::platform {

// The framework's integer conversion: decimal up to 2147483647 (an optional
// leading "-" or "+"), or "$", "x", "X", "0x", "0X" followed by hexadecimal
// digits whose value fits in 32 bits (values from 80000000 hexadecimal come out
// negative). Anything else throws ConvertError("'<text>' は整数ではありません").
int32_t StrToInt(const std::string& text);

// The value of one hexadecimal digit, or -1 for any other character.
int hexDigit(char c);

// Decimal text, "-" in front when negative.
std::string IntToStr(int32_t value);

// A settings field's number text: "0" put in front of the first line, then
// StrToInt, so an empty line reads as 0.
int32_t numberText(const std::string& firstLine);

} // namespace tarnvell::platform
