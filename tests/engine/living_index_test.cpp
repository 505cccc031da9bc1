// The count of a side's living units by group: which group holds the k-th living unit, and in
// which slot it stands, with empty groups passed over, as units fall, for sides of up to 6 groups
// (compares one by one) and of up to 8, 16 and 32 groups (one, two and four vector compares, or
// the scalar loop).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/living.h"

namespace tavrel {
namespace {

// The group of the k-th living unit, counted out one by one.
std::uint32_t groupByCounting(const std::vector<std::uint32_t>& counts, std::uint32_t k) {
    for (std::uint32_t g = 0;; ++g) {
        if (k < counts[g])
            return g;
        k -= counts[g];
    }
}

// Group g's slots start at 10 x g + 3, room for more than its units, as a side's groups keep the
// slots of the battle's start.
std::uint32_t firstSlot(std::uint32_t g) {
    return 10 * g + 3;
}

void expectEveryRank(const LivingIndex& index, const std::vector<std::uint32_t>& counts) {
    std::uint32_t total = 0;
    std::uint32_t before = 0;
    for (std::uint32_t g = 0; g < counts.size(); ++g) {
        EXPECT_EQ(index.before(g), before) << "group " << g;
        before += counts[g];
        total += counts[g];
    }
    ASSERT_EQ(index.total(), total);
    for (std::uint32_t k = 0; k < total; ++k) {
        const std::uint32_t expected = groupByCounting(counts, k);
        ASSERT_EQ(index.groupOf(k), expected) << "rank " << k;
        std::uint32_t group = 0;
        ASSERT_EQ(index.slotOf(k, group), firstSlot(expected) + (k - index.before(expected)))
            << "rank " << k;
        ASSERT_EQ(group, expected) << "rank " << k;
    }
}

class LivingIndexSizes : public testing::TestWithParam<std::uint32_t> {};

TEST_P(LivingIndexSizes, FindsTheGroupOfEveryRankAsUnitsFall) {
    const std::uint32_t groups = GetParam();
    // Groups of 0 to 4 units, some empty from the start, among them the first and the last.
    std::vector<std::uint32_t> counts(groups);
    for (std::uint32_t g = 0; g < groups; ++g)
        counts[g] = (g * 7 + 3) % 5;
    counts.front() = 0;
    counts.back() = 0;
    LivingIndex index;
    index.reset(
        groups, [&](std::uint32_t g) { return counts[g]; }, firstSlot);
    expectEveryRank(index, counts);
    // Units fall group by group, from the middle out, until none is left.
    for (std::uint32_t step = 0; step < groups; ++step) {
        const std::uint32_t g = (groups / 2 + step) % groups;
        while (counts[g] > 0) {
            index.drop(g);
            --counts[g];
            expectEveryRank(index, counts);
        }
    }
    EXPECT_EQ(index.total(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Groups, LivingIndexSizes,
                         testing::Values(1u, 2u, 6u, 7u, 8u, 9u, 16u, 17u, 23u),
                         [](const testing::TestParamInfo<std::uint32_t>& g) {
                             return "Of" + std::to_string(g.param);
                         });

}  // namespace
}  // namespace tavrel
