// The living-unit set and its walkers against a plain sorted list of slots: every look-up, after
// runs of removals, at sizes that give the count tree no node level or one to four of them above
// its leaves, with few or many children at the root.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/alive_set.h"
#include "engine/random.h"
#include "tests/support/naming.h"

namespace tavrel {
namespace {

struct Range {
    std::uint32_t begin, end;
};

struct SetCase {
    std::string name;
    std::uint32_t slots;
    std::vector<Range> alive;  // brought to life before the removals
    std::uint32_t removals;    // units removed, at random, in rounds between the checks
};

void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

class AliveSetTest : public ::testing::TestWithParam<SetCase> {};

// Compares every query of the set with the list; `near` guesses are taken at, before and after
// the true slot, in and out of its word, as a look-ahead that missed some losses produces them.
void expectSame(const AliveSet& set, const std::vector<std::uint32_t>& living, Random& r) {
    ASSERT_EQ(set.size(), living.size());
    const auto n = static_cast<std::uint32_t>(living.size());
    for (std::uint32_t probe = 0; probe < 400 && n > 0; ++probe) {
        const std::uint32_t k =
            probe < 20 ? (probe < 10 ? probe : n - 1 - (probe - 10)) % n : r.below(n);
        const std::uint32_t slot = living[k];
        ASSERT_EQ(set.select(k), slot) << "k " << k;
        ASSERT_EQ(set.rank(slot), k);
        ASSERT_TRUE(set.alive(slot));
        const std::uint32_t other = living[r.below(n)];
        for (std::uint32_t near : {slot, slot + 1, slot - std::min(slot, 1u), slot | 63u,
                                   slot & ~63u, std::min(slot + 64, set.slotCount() - 1), other}) {
            ASSERT_EQ(set.selectNear(k, near), slot) << "k " << k << " near " << near;
        }
        // Several searches side by side give what each gives alone, whatever their mix.
        std::array<std::uint32_t, 4> many{k, r.below(n), n - 1, k};
        const std::array<std::uint32_t, 4> ranks = many;
        set.selectMany(many);
        for (std::size_t i = 0; i < many.size(); ++i)
            ASSERT_EQ(many[i], living[ranks[i]]) << "k " << ranks[i] << " beside " << k;
        // The next living slot from a point just after the living one before it.
        const std::uint32_t from = k > 0 ? living[k - 1] + 1 : 0;
        ASSERT_EQ(set.nextAlive(from, set.slotCount()), slot);
    }
    if (n == 0 && set.slotCount() > 0) {
        EXPECT_EQ(set.nextAlive(0, set.slotCount()), set.slotCount());
    }
}

// Runs f on the walker that a hot loop picks for the set's shape, or on the one that reads the
// shape at run time.
template <class F>
void withWalker(AliveSet& set, bool anyDepth, F f) {
    const bool few = set.fewAtRoot();
    if (anyDepth || set.depth() > 2) {
        AliveSet::Walker<AliveSet::kAnyDepth, false> w(set);
        return f(w);
    }
    switch (set.depth()) {
        case 0: {
            AliveSet::Walker<0, false> w(set);
            return f(w);
        }
        case 1: {
            if (few) {
                AliveSet::Walker<1, true> w(set);
                return f(w);
            }
            AliveSet::Walker<1, false> w(set);
            return f(w);
        }
        default: {
            if (few) {
                AliveSet::Walker<2, true> w(set);
                return f(w);
            }
            AliveSet::Walker<2, false> w(set);
            return f(w);
        }
    }
}

// Both walkers find what the list holds, one unit alone and a unit with the next, wherever the
// next one lies: in the same word, or words further on.
void expectWalkersSame(AliveSet& set, const std::vector<std::uint32_t>& living, Random& r) {
    const auto n = static_cast<std::uint32_t>(living.size());
    for (const bool anyDepth : {false, true}) {
        withWalker(set, anyDepth, [&](auto& walker) {
            ASSERT_EQ(walker.size(), n);
            for (std::uint32_t probe = 0; probe < 200 && n > 1; ++probe) {
                const std::uint32_t k = probe < 10 ? probe % (n - 1) : r.below(n - 1);
                ASSERT_EQ(walker.select(k), living[k]) << "k " << k;
                std::uint32_t first = 0, second = 0;
                walker.selectPair(k, first, second);
                ASSERT_EQ(first, living[k]) << "pair at k " << k;
                ASSERT_EQ(second, living[k + 1]) << "pair at k " << k;
            }
        });
    }
}

TEST_P(AliveSetTest, MatchesAPlainListThroughRemovalsAndRebuilds) {
    const SetCase& c = GetParam();
    AliveSet set;
    set.resize(c.slots);
    std::vector<std::uint32_t> living;
    for (const Range& g : c.alive) {
        set.setAliveRange(g.begin, g.end);
        for (std::uint32_t s = g.begin; s < g.end; ++s)
            living.push_back(s);
    }
    set.rebuild();
    Random r(c.slots * 31 + c.removals);
    expectSame(set, living, r);
    expectWalkersSame(set, living, r);
    // Removals in four rounds, checking after each; a rebuild from the bitmap must agree with
    // the counts the removals left. Every other removal goes through a walker, which must leave
    // the set as erase() does: the one for the shape in even rounds, the other in odd ones.
    for (int round = 0; round < 4 && !living.empty(); ++round) {
        std::vector<bool> gone(living.size(), false);
        std::vector<std::uint32_t> byWalker;
        for (std::uint32_t i = 0; i < c.removals / 4; ++i) {
            const std::uint32_t k = r.below(static_cast<std::uint32_t>(living.size()));
            if (!gone[k]) {
                gone[k] = true;
                if (i % 2 == 0) {
                    set.erase(living[k]);
                } else {
                    byWalker.push_back(living[k]);
                }
            }
        }
        withWalker(set, round % 2 == 1, [&](auto& walker) {
            for (const std::uint32_t slot : byWalker)
                walker.erase(slot);
        });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < living.size(); ++i) {
            if (!gone[i])
                living[kept++] = living[i];
        }
        living.resize(kept);
        expectSame(set, living, r);
        expectWalkersSame(set, living, r);
        set.rebuild();
        expectSame(set, living, r);
    }
    // The survivors packed to the front of a set shrunk to them, as closing the holes does: the
    // removed units' counts and bits must not linger in the buffers it keeps.
    const auto n = static_cast<std::uint32_t>(living.size());
    set.resize(n);
    set.setAliveRange(0, n);
    set.rebuild();
    for (std::uint32_t i = 0; i < n; ++i)
        living[i] = i;
    expectSame(set, living, r);
    expectWalkersSame(set, living, r);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AliveSetTest,
    ::testing::Values(
        SetCase{"OneWord", 64, {{0, 64}}, 64},
        SetCase{"PartWordsAndGaps", 700, {{3, 64}, {128, 129}, {192, 650}}, 400},
        SetCase{"MostUnitsRemoved", 5000, {{0, 5000}}, 20000},
        SetCase{"OneNodeLevel", 60000, {{0, 30000}, {30016, 59999}}, 50000},
        SetCase{"TwoNodeLevelsThreeAtTop", 150000, {{0, 100000}, {100100, 150000}}, 120000},
        SetCase{"TwoNodeLevelsSevenAtTop", 400000, {{0, 399000}}, 200000},
        SetCase{"ThreeNodeLevels", 1100000, {{0, 1000000}, {1000000, 1099000}}, 300000},
        SetCase{"FourNodeLevels", 17000000, {{64, 16900000}}, 20000}),
    fixtures::ByName());

}  // namespace
}  // namespace tavrel
