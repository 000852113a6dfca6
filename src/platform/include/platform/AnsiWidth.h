#pragma once

#include <cstddef>
#include <string>

namespace tarnvell::platform {

// Text widths as the Japanese double-byte code page counts them, applied to the
// UTF-8 byte strings of this program: ASCII, half-width katakana and any byte that
// is not part of a valid UTF-8 sequence count 1; every other character counts 2.
// The name-part and extension proposals are cut by these widths, so a proposal
// is as long on screen as the user of a double-byte system would expect.

struct AnsiChar {
    size_t bytes; // length of the character in the text, at least 1
    int width; // 1 or 2
};

// The character that starts at pos (pos < text.size()).
AnsiChar ansiCharAt(const std::string& text, size_t pos);

// The width of the whole text.
int ansiWidth(const std::string& text);

// The longest start of the text whose width is at most maxWidth. A character
// that would straddle the limit is left out, never split: "写真01.jpg" cut to 4
// gives "写真", "a写" cut to 2 gives "a".
std::string ansiLeft(const std::string& text, int maxWidth);

// "A" to "Z" turned into "a" to "z"; every other byte unchanged.
std::string asciiLower(std::string text);

} // namespace tarnvell::platform
