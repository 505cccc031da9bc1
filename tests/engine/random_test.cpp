// The generator's shortcuts against its plain draws: reading draws ahead and skipping pairs
// must give exactly what the same draws made one by one give, also where Lemire's method
// rejects words and where the buffered words run out part-way.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/random.h"

namespace tavrel {
namespace {

// Just above 2^31: almost half of all words are rejected for this bound.
constexpr std::uint32_t kRejecting = 0x80000001u;

// The next draws of a generator, to compare two generators' futures.
std::vector<std::uint32_t> future(Random& r) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t n : {7u, kRejecting, 1000u, 3u, kRejecting, 101u, 50u, 2u})
        out.push_back(r.below(n));
    return out;
}

struct SkipCase {
    std::string name;
    std::uint32_t first, second;
    std::uint64_t pairs;
    std::uint32_t drawsBefore;  // plain draws first, leaving the buffer part used
};

void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.name;
}

class SkipPairsTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipPairsTest, LeavesTheGeneratorAsThePlainDrawsDo) {
    const SkipCase& c = GetParam();
    Random plain(42), skipping(42);
    for (std::uint32_t i = 0; i < c.drawsBefore; ++i) {
        plain.below(1000);
        skipping.below(1000);
    }
    for (std::uint64_t i = 0; i < c.pairs; ++i) {
        plain.below(c.first);
        plain.below(c.second);
    }
    skipping.skipPairs(c.first, c.second, c.pairs);
    EXPECT_EQ(skipping.draws(), plain.draws());
    EXPECT_EQ(skipping.position(), plain.position());
    EXPECT_EQ(future(skipping), future(plain));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Random, SkipPairsTest,
    ::testing::Values(
        //       name                    first       second      pairs  drawsBefore
        SkipCase{"None",                 101,        50,         0,     0},
        SkipCase{"DomeTestAndExplosion", 101,        50,         5000,  0},
        SkipCase{"AfterAnOddDraw",       101,        30,         777,   1},
        SkipCase{"AfterMostOfABuffer",   101,        50,         300,   127},
        SkipCase{"FirstRejects",         kRejecting, 50,         2000,  3},
        SkipCase{"SecondRejects",        101,        kRejecting, 2000,  0},
        SkipCase{"BothReject",           kRejecting, kRejecting, 999,   64},
        SkipCase{"BoundOne",             1,          1,          10,    5}),
    [](const auto& testInfo) { return testInfo.param.name; });
// clang-format on

// The published xoshiro256**, seeded from splitmix64's outputs, written apart from the engine's
// buffered copy.
struct ReferenceXoshiro {
    std::uint64_t s[4] = {};
    // The next four outputs of splitmix64 from `state`.
    explicit ReferenceXoshiro(std::uint64_t& state) {
        for (auto& word : s) {
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t next() {
        const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

// Four of them take turns, output by output, seeded one after another from the seed's
// splitmix64 outputs.
struct ReferenceLanes {
    std::vector<ReferenceXoshiro> lanes;
    std::size_t turn = 0;
    explicit ReferenceLanes(std::uint64_t seed) {
        for (int lane = 0; lane < 4; ++lane)
            lanes.emplace_back(seed);
    }
    std::uint64_t next() { return lanes[turn++ % lanes.size()].next(); }
};

// Each output gives two words, high half first, across several refills of the buffer and after
// two skips. below(2^31) never rejects and gives a word's top
// 31 bits.
TEST(RandomWords, AreTheReferenceOutputsHighHalfFirst) {
    constexpr std::uint32_t kHalf = 0x80000000u;
    for (const std::uint64_t seed : {0ull, 1ull, 20240607ull, 0xFFFFFFFFFFFFFFFFull}) {
        Random engine(seed);
        ReferenceLanes reference(seed);
        for (int pair = 0; pair < 500; ++pair) {
            if (pair == 300 || pair == 401) {
                // A skip of pairs that cannot reject uses one output each.
                const int skipped = pair == 300 ? 37 : 8;
                engine.skipPairs(1, 1, static_cast<std::uint64_t>(skipped));
                for (int i = 0; i < skipped; ++i)
                    reference.next();
            }
            const std::uint64_t x = reference.next();
            ASSERT_EQ(engine.below(kHalf), static_cast<std::uint32_t>(x >> 32) >> 1)
                << "seed " << seed << " output " << pair;
            ASSERT_EQ(engine.below(kHalf), static_cast<std::uint32_t>(x) >> 1)
                << "seed " << seed << " output " << pair;
        }
    }
}

// A run of draws read ahead and then taken over gives the plain draws, and the look-ahead
// stops at its limit instead of overwriting words still to come.
TEST(RandomPeek, ReadAheadDrawsAreThePlainDraws) {
    const std::vector<std::uint32_t> bounds{kRejecting, 101, 50, 2, kRejecting, 1, 7, kRejecting};
    for (std::uint32_t before = 0; before < 4; ++before) {
        Random plain(9), ahead(9);
        for (std::uint32_t i = 0; i < before; ++i) {
            plain.below(kRejecting);
            ahead.below(kRejecting);
        }
        std::uint64_t at = ahead.position();
        std::vector<std::uint32_t> seen, used;
        for (std::uint32_t n : bounds) {
            const std::uint64_t from = at;
            std::uint32_t value = 0;
            ASSERT_TRUE(ahead.peekBelow(n, at, value));
            seen.push_back(value);
            used.push_back(static_cast<std::uint32_t>(at - from));
        }
        for (std::size_t i = 0; i < bounds.size(); ++i) {
            EXPECT_EQ(plain.below(bounds[i]), seen[i]) << "draw " << i << " after " << before;
            ahead.takePeeked(used[i]);
        }
        EXPECT_EQ(ahead.position(), plain.position());
        EXPECT_EQ(ahead.draws(), plain.draws());
        EXPECT_EQ(future(ahead), future(plain));
    }
}

TEST(RandomPeek, StopsAtTheLookAheadLimit) {
    Random r(5);
    std::uint64_t at = r.position();
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < Random::kLookAheadWords; ++i)
        ASSERT_TRUE(r.peekBelow(1000, at, value)) << i;
    EXPECT_FALSE(r.peekBelow(1000, at, value));
    // What was read ahead is still there to be drawn.
    Random plain(5);
    EXPECT_EQ(future(r), future(plain));
}

}  // namespace
}  // namespace tavrel
