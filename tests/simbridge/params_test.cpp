/*
 * Checks how an address becomes a list of entries and how a key is looked up in it. splitParams
 * cuts the text from the right and folds it to capitals, ParamList::replace takes the result, and
 * integer and value use the first entry whose name matches, so of two equal keys the later one in
 * the address wins.
 */
#include "simbridge/params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel {
namespace {

using Entries = std::vector<std::string>;

struct SplitCase {
    const char* text;
    Entries entries;
};

class SplitParams : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitParams, CutsFromTheRight) {
    EXPECT_EQ(splitParams(GetParam().text, "&"), GetParam().entries);
}

// Empty pieces before, between or after delimiters give no entry, so "&" alone yields an empty
// list just as "" does.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SplitParams,
    ::testing::Values(SplitCase{"A?X=1&sim=1&sh=5&SH=7", {"SH=7", "SH=5", "SIM=1", "A?X=1"}},
                      SplitCase{"", {}}, SplitCase{"http://h/p?a=1", {"HTTP://H/P?A=1"}},
                      SplitCase{"&&a=1&&b=2&", {"B=2", "A=1"}}, SplitCase{"&", {}},
                      SplitCase{"x=%41&y=ж", {"Y=ж", "X=%41"}},  // no decoding, only a-z fold
                      SplitCase{"a=b=c", {"A=B=C"}}));

TEST(SplitParams, AnyDelimiterOfTheSetCuts) {
    EXPECT_EQ(splitParams("a;b&c", "&;"), (Entries{"C", "B", "A"}));
}

ParamList listOf(const char* address) {
    ParamList list;
    list.replace(splitParams(address, "&"));
    return list;
}

struct IntegerCase {
    const char* address;
    const char* name;
    std::int32_t value;
};

class IntegerLookup : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerLookup, ReadsFirstMatch) {
    EXPECT_EQ(listOf(GetParam().address).integer(GetParam().name), GetParam().value);
}

// Text that is not wholly a number reads as 0, the same as a missing key: 5X, B=C and 2147483648,
// which is one more than the 32-bit maximum. A sign, a leading space and $ for hexadecimal are
// accepted, so $ff gives 255.
INSTANTIATE_TEST_SUITE_P(
    Lookups, IntegerLookup,
    ::testing::Values(IntegerCase{"A?X=1&sim=1&sh=5&SH=7", "SH", 7},  // the later occurrence wins
                      IntegerCase{"A?X=1&sim=1&sh=5&SH=7", "sh", 7},
                      IntegerCase{"A?X=1&sim=1&sh=5&SH=7", "X", 0},  // first item after "?"
                      IntegerCase{"A?X=1&sim=1&sh=5&SH=7", "A?x",
                                  1},  // found only by the head's name
                      IntegerCase{"p?q=1&attack=3", "ATTACK", 3},
                      IntegerCase{"p?q=1&ATTACK=3", "attack", 3}, IntegerCase{"p?q=1&a=", "a", 0},
                      IntegerCase{"p?q=1&a=5X", "a", 0}, IntegerCase{"p?q=1&a=-3", "a", -3},
                      IntegerCase{"p?q=1&a=+7", "a", 7}, IntegerCase{"p?q=1&a=2147483648", "a", 0},
                      IntegerCase{"p?q=1&a=$ff", "a", 255}, IntegerCase{"p?q=1&a= 12", "a", 12},
                      IntegerCase{"p?q=1&a=b=c", "a", 0},
                      IntegerCase{"p?q=1&sh", "sh", 0},  // no "=", no name
                      IntegerCase{"", "sim", 0}));

TEST(ParamList, ValueLookup) {
    const ParamList list = listOf("p?q=1&sim=1&a=b=c&sh");
    EXPECT_EQ(list.value("SIM"), "1");
    // The name ends at the first "=" and the value keeps the rest, folded to capitals like the
    // name.
    EXPECT_EQ(list.value("a"), "B=C");
    EXPECT_EQ(list.value("sh"), "");
    EXPECT_EQ(list.value("missing"), "");
    EXPECT_EQ(ParamList{}.value("sim"), "");
}

TEST(ParamList, ReplaceDropsEarlierEntries) {
    ParamList list = listOf("p?q=1&sim=1&SH=3");
    list.replace(splitParams("p?q=1&TR=2", "&"));
    // The 0 shows that SH=3 from the first list is gone, not merged with the new entries.
    EXPECT_EQ(list.integer("SH"), 0);
    EXPECT_EQ(list.integer("TR"), 2);
    EXPECT_EQ(list.entries(), (Entries{"TR=2", "P?Q=1"}));
}

}  // namespace
}  // namespace tavrel
