/*
 * Checks the integer parser and the roundings against tables of inputs and exact results. Each
 * accepted text goes through both the throwing and the optional form of the parser, and each
 * rejected one must fail in both. The rounding cases sit on ties, range ends and negative values,
 * where similar rules would give different results.
 */
#include "textnum/textnum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tavrel {
namespace {

struct Accepted {
    const char* text;
    std::int32_t value;
};

class StrToIntAccepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(StrToIntAccepted, ReadsValue) {
    EXPECT_EQ(strToInt(GetParam().text), GetParam().value);
    EXPECT_EQ(tryStrToInt(GetParam().text), GetParam().value);
}

// Hexadecimal is read as a 32-bit pattern and then negated if signed: $FFFFFFFF gives -1 and -$10
// gives -16. Leading zeros do not count towards the limit, so twelve digits still give 255.
INSTANTIATE_TEST_SUITE_P(
    Forms, StrToIntAccepted,
    ::testing::Values(Accepted{"0", 0}, Accepted{"7", 7}, Accepted{"007", 7}, Accepted{"+7", 7},
                      Accepted{"-3", -3}, Accepted{"   42", 42}, Accepted{"  -42", -42},
                      Accepted{"2147483647", 2147483647},
                      Accepted{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      Accepted{"$1F", 31}, Accepted{"x1f", 31}, Accepted{"X1F", 31},
                      Accepted{"0x1F", 31}, Accepted{"0XaB", 171},
                      Accepted{"$7FFFFFFF", 2147483647},
                      Accepted{"$80000000", std::numeric_limits<std::int32_t>::min()},
                      Accepted{"$FFFFFFFF", -1}, Accepted{"0XFFFFFFFF", -1}, Accepted{"-$10", -16},
                      Accepted{"+$10", 16}, Accepted{" $0000000000FF", 255}));

class StrToIntRejected : public ::testing::TestWithParam<const char*> {};

TEST_P(StrToIntRejected, FailsWithTheMessage) {
    const std::string text = GetParam();
    EXPECT_FALSE(tryStrToInt(text).has_value());
    try {
        strToInt(text);
        // Reached only if strToInt returns; without it a missing exception would pass unnoticed.
        FAIL() << "no failure for '" << text << "'";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "''" + text + "'' is not a valid integer value");
    }
}

// Spaces may lead but not trail, and a tab is no space. A sign must precede the prefix, hence 0x-1
// fails, and a prefix needs at least one digit. 2147483648 is one too many without a minus, while
// $100000000 exceeds 32 bits.
INSTANTIATE_TEST_SUITE_P(Forms, StrToIntRejected,
                         ::testing::Values("", " ", "-", "+", "$", "x", "0x", "5X", "5 ", "1.5",
                                           "1e3", "--1", "+-1", "\t5", "2147483648", "-2147483649",
                                           "99999999999999999999", "$100000000", "$G", "0x-1",
                                           "Ж"));

struct Rounded {
    long double value;
    std::int64_t expected;
};

class RoundHalfEven : public ::testing::TestWithParam<Rounded> {};

TEST_P(RoundHalfEven, GoesToEvenNeighbour) {
    EXPECT_EQ(roundHalfEven(GetParam().value), GetParam().expected);
}

// The last row is a tie beyond the 32-bit range, so it also shows that the result is 64 bits wide.
INSTANTIATE_TEST_SUITE_P(Halves, RoundHalfEven,
                         ::testing::Values(Rounded{0.5L, 0}, Rounded{1.5L, 2}, Rounded{2.5L, 2},
                                           Rounded{3.5L, 4}, Rounded{-0.5L, 0}, Rounded{-1.5L, -2},
                                           Rounded{-2.5L, -2}, Rounded{2.4999L, 2},
                                           Rounded{2.5001L, 3},
                                           Rounded{5000000000.5L, 5000000000}));

TEST(RoundHalfEven32, SaturatesOutsideTheRange) {
    EXPECT_EQ(roundHalfEven32(2.5L), 2);
    EXPECT_EQ(roundHalfEven32(1e12L), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(roundHalfEven32(-1e12L), std::numeric_limits<std::int32_t>::min());
}

// The negative case tells truncation from rounding down, which would give -3.
TEST(TruncateTowardZero, DropsTheFraction) {
    EXPECT_EQ(truncateTowardZero(2.9L), 2);
    EXPECT_EQ(truncateTowardZero(-2.9L), -2);
}

}  // namespace
}  // namespace tavrel
