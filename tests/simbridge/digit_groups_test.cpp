/*
 * Checks that groupDigits and groupedInteger set a no-break space between groups of three digits
 * in the whole part, leaving signs, decimals and text without digits unchanged.
 */
#include "simbridge/digit_groups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tavrel {
namespace {

// "·" in the expected texts stands for the no-break space between groups.
std::string withNoBreakSpaces(std::string text) {
    // The mark takes more than one byte in UTF-8, so its length is measured, not assumed to be 1.
    // Searching again from the same position ends because the replacement does not contain the
    // mark.
    for (std::size_t at = text.find("·"); at != std::string::npos; at = text.find("·", at))
        text.replace(at, std::string("·").size(), "\u00A0");
    return text;
}

struct GroupCase {
    const char* number;
    const char* grouped;
};

class GroupDigits : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupDigits, GroupsTheWholePartOnly) {
    EXPECT_EQ(groupDigits(GetParam().number), withNoBreakSpaces(GetParam().grouped));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, GroupDigits,
    ::testing::Values(GroupCase{"0", "0"}, GroupCase{"999", "999"}, GroupCase{"1000", "1·000"},
                      GroupCase{"1234567", "1·234·567"}, GroupCase{"-12000", "-12·000"},
                      GroupCase{"-100", "-100"}, GroupCase{"1234,5678", "1·234,5678"},
                      GroupCase{"286.1", "286.1"}, GroupCase{"12345 %", "12·345 %"},
                      GroupCase{"", ""}, GroupCase{"—", "—"}, GroupCase{"-", "-"},
                      GroupCase{"n/a", "n/a"}));

TEST(GroupedInteger, EveryInt64) {
    // The magnitude of the minimum is one more than the maximum, so negating it in 64 bits before
    // printing would overflow.
    EXPECT_EQ(groupedInteger(std::numeric_limits<std::int64_t>::min()),
              withNoBreakSpaces("-9·223·372·036·854·775·808"));
    EXPECT_EQ(groupedInteger(std::numeric_limits<std::int64_t>::max()),
              withNoBreakSpaces("9·223·372·036·854·775·807"));
}

}  // namespace
}  // namespace tavrel
