/*
 * Pins how text becomes a 32-bit integer and back. numberText converts its input with a 0 put in
 * front, so empty text reads as 0 and x1F as 0x1F, while a sign that would lead the text now
 * follows a digit and is refused. StrToInt is checked apart because it takes signs and prefixes
 * itself and refuses empty text.
 */
#include "platform/Error.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using tarnvell::platform::ConvertError;
using tarnvell::platform::IntToStr;
using tarnvell::platform::numberText;
using tarnvell::platform::StrToInt;

struct NumberCase {
    const char* firstLine;
    int32_t value;
};

class NumberTextReads : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextReads, FieldTextWithZeroInFront)
{
    EXPECT_EQ(numberText(GetParam().firstLine), GetParam().value);
}

// Hex digits fill the whole 32-bit pattern, so x80000000 reads as INT32_MIN and xFFFFFFFF as -1,
// whereas decimal text stops at 2147483647.
INSTANTIATE_TEST_SUITE_P(Forms, NumberTextReads,
                         ::testing::Values(NumberCase{"", 0}, NumberCase{"0", 0},
                                           NumberCase{"12", 12}, NumberCase{"0007", 7},
                                           NumberCase{"2147483647", INT32_MAX},
                                           NumberCase{"x1F", 31}, NumberCase{"X1f", 31},
                                           NumberCase{"x7FFFFFFF", INT32_MAX},
                                           NumberCase{"x80000000", INT32_MIN},
                                           NumberCase{"xFFFFFFFF", -1}));

struct FailureCase {
    const char* firstLine;
};

class NumberTextFails : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NumberTextFails, WithTheConvertedTextInTheMessage)
{
    const std::string line = GetParam().firstLine;
    try {
        numberText(line);
        FAIL() << "no error for " << line;
    } catch (const ConvertError& error) {
        // The message quotes the text after the 0 was added: for -5 it names '0-5'.
        EXPECT_EQ(error.message(), "'0" + line + "' は整数ではありません");
    }
}

// $1F fails here although StrToInt takes $10, since the added 0 moves the prefix off the front. A
// lone x leaves a prefix without digits, and x100000000 needs 33 bits.
INSTANTIATE_TEST_SUITE_P(Forms, NumberTextFails,
                         ::testing::Values(FailureCase{"-5"}, FailureCase{"+5"},
                                           FailureCase{" 5"}, FailureCase{"5 "},
                                           FailureCase{"a"}, FailureCase{"2147483648"},
                                           FailureCase{"x"}, FailureCase{"x100000000"},
                                           FailureCase{"xG"}, FailureCase{"$1F"},
                                           FailureCase{"１２"}));

TEST(StrToInt, ReadsSignsAndHexPrefixesOfItsOwn)
{
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(StrToInt("-12"), -12);
    EXPECT_EQ(StrToInt("$10"), 16);
    EXPECT_EQ(StrToInt("0x10"), 16);
    EXPECT_THROW(StrToInt(""), ConvertError);
    EXPECT_THROW(StrToInt("-2147483649"), ConvertError);
}

TEST(IntToStr, DecimalWithMinus)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-7), "-7");
    // The magnitude 2147483648 does not fit in int32_t, so negating the value before writing its
    // digits would overflow.
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
}

} // namespace
