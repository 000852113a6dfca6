/*
 * Checks text measured and cut by its width in a double-byte code page, where a character takes
 * one or two units whatever its length in UTF-8. The same widths govern both tables: ansiWidth
 * adds them up, and ansiLeft keeps whole characters while the sum stays within the limit.
 * Lower-casing is checked apart, since it may touch ASCII letters only.
 */
#include "platform/AnsiWidth.h"

#include <gtest/gtest.h>

namespace {

using tarnvell::platform::ansiLeft;
using tarnvell::platform::ansiWidth;
using tarnvell::platform::asciiLower;

struct WidthCase {
    // Becomes the end of the test's name, so it must be unique in its table and hold only ASCII
    // letters and digits.
    const char* label;
    std::string text;
    int width;
};

class AnsiWidthOf : public ::testing::TestWithParam<WidthCase> {};

TEST_P(AnsiWidthOf, CountsAsTheDoubleByteCodePage)
{
    EXPECT_EQ(ansiWidth(GetParam().text), GetParam().width);
}

// Half-width katakana count one each although they take three bytes in UTF-8, and the four-byte
// emoji counts two. Bytes that do not form valid UTF-8 count one each, so "a" followed by a
// cut-off two-byte sequence gives 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, AnsiWidthOf,
    ::testing::Values(WidthCase{"empty", "", 0}, WidthCase{"ascii", "IMG_0012.JPG", 12},
                      WidthCase{"kanji", "写真", 4},
                      WidthCase{"halfWidthKatakana", "ｶﾒﾗ", 3},
                      WidthCase{"fullWidthLetters", "ＡＢ", 4},
                      WidthCase{"latinAccent", "é", 2},
                      WidthCase{"emoji", "\xF0\x9F\x93\xB7", 2},
                      // Shift-JIS 写真 as it arrives from an old file system: not UTF-8.
                      WidthCase{"shiftJisBytes", "\x8E\xCA\x90\x5E", 4},
                      WidthCase{"truncatedSequence", "a\xE5\x86", 3},
                      WidthCase{"overlongSlash", "\xC0\xAF", 2},
                      WidthCase{"surrogate", "\xED\xA0\x80", 3}),
    [](const auto& row) { return std::string(row.param.label); });

struct CutCase {
    const char* label;
    std::string text;
    // Counted in the units of ansiWidth, not in bytes or characters.
    int limit;
    std::string expected;
};

class AnsiLeftOf : public ::testing::TestWithParam<CutCase> {};

TEST_P(AnsiLeftOf, NeverSplitsACharacter)
{
    EXPECT_EQ(ansiLeft(GetParam().text, GetParam().limit), GetParam().expected);
}

// The result may be narrower than the limit: in "abc写真" the first kanji would bring the width from
// 3 to 5, so only "abc" is kept. The literal with invalid bytes is split before "01" because a hex
// escape would otherwise take in those digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, AnsiLeftOf,
    ::testing::Values(CutCase{"photoName", "写真01.jpg", 4, "写真"},
                      CutCase{"shortAscii", "a.jpg", 4, "a.jp"},
                      CutCase{"shorterThanLimit", "ab", 4, "ab"},
                      CutCase{"straddlingKanjiLeftOut", "abc写真", 4, "abc"},
                      CutCase{"kanjiAfterOne", "a写真", 4, "a写"},
                      CutCase{"halfWidthKatakanaFits", "ｶﾒﾗ01", 4, "ｶﾒﾗ0"},
                      CutCase{"invalidBytesSingly", "\x8E\xCA\x90\x5E" "01", 4,
                              "\x8E\xCA\x90\x5E"},
                      CutCase{"extensionTen", "abcdefghijkl", 10, "abcdefghij"},
                      CutCase{"zeroLimit", "abc", 0, ""}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(AsciiLower, LowersOnlyAsciiLetters)
{
    EXPECT_EQ(asciiLower("JPG"), "jpg");
    EXPECT_EQ(asciiLower("Jpeg_2"), "jpeg_2");
    // Full-width letters and bytes above 0x7F stay as they are.
    EXPECT_EQ(asciiLower("ＪＰＧ"), "ＪＰＧ");
    EXPECT_EQ(asciiLower("\xC3\x89X"), "\xC3\x89x");
}

} // namespace
