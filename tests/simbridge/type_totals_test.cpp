#include "simbridge/type_totals.h"

#include <gtest/gtest.h>

#include <string>

#include "simbridge/page_query.h"
#include "simbridge/request.h"

namespace tavrel {
namespace {

FoughtRequest fought(const std::string& query, unsigned threads, bool byType) {
    RequestOrder order;
    order.setup = setupFromAddress(query);
    order.runs = 120;
    order.seed = 5;
    order.threads = threads;
    order.countByType = byType;
    return fightRequest(order);
}

// Rapid fire, domes, explosions and levels on both sides.
constexpr const char* kMixed =
    "sim=1&attack=3&shield=2&br=1&attack2=1&shield2=4&br2=2&I=40&KORV=6&FR=2&I2=20&RB2=30&LP2=1&"
    "MK2=1";

TEST(TypeTotals, SameWhateverTheThreadsAndTheBattlesAsUnobserved) {
    const FoughtRequest one = fought(kMixed, 1, true);
    ASSERT_TRUE(one.byType);
    const FoughtRequest plain = fought(kMixed, 4, false);
    EXPECT_FALSE(plain.byType);
    // Counting what each type did changes no battle.
    EXPECT_EQ(one.statements, plain.statements);
    EXPECT_EQ(one.shots, plain.shots);
    EXPECT_EQ(one.draws, plain.draws);
    const FoughtRequest many = fought(kMixed, 7, true);
    for (int side = 1; side <= 2; ++side) {
        for (int t = 1; t <= kTypeCount; ++t) {
            const TypeTotal& a = one.byType->of(side, t);
            const TypeTotal& b = many.byType->of(side, t);
            const std::string where = std::to_string(side) + "/" + std::to_string(t);
            EXPECT_EQ(a.shots, b.shots) << where;
            EXPECT_EQ(a.repeats, b.repeats) << where;
            EXPECT_TRUE(a.shieldDamage == b.shieldDamage) << where;
            EXPECT_TRUE(a.hullDamage == b.hullDamage) << where;
            EXPECT_EQ(a.destroyed, b.destroyed) << where;
        }
    }
}

// Sums that hold over any battles: a side's shots are its types' shots; what the types of one
// side destroyed of each type is what the other side lost of it, and what a type lost is its
// count less its survivors; the hulls one side's shots took are at least the full hulls of what
// the other lost.
TEST(TypeTotals, AddUpToTheBattles) {
    const FoughtRequest r = fought(kMixed, 3, true);
    ASSERT_TRUE(r.byType);
    const BattleSetup& s = r.setup;
    std::uint64_t shots = 0, repeats = 0;
    for (int side = 1; side <= 2; ++side) {
        const int other = 3 - side;
        const ShipCounts& counts = side == 1 ? s.attackerCounts : s.defenderCounts;
        const auto& survivors = side == 1 ? r.tally.attackerSurvivors : r.tally.defenderSurvivors;
        const ShipCounts& otherCounts = other == 1 ? s.attackerCounts : s.defenderCounts;
        const auto& otherSurvivors =
            other == 1 ? r.tally.attackerSurvivors : r.tally.defenderSurvivors;
        double hullTaken = 0, hullLost = 0;
        for (int t = 1; t <= kTypeCount; ++t) {
            const TypeTotal& type = r.byType->of(side, t);
            shots += type.shots;
            repeats += type.repeats;
            hullTaken += TypeTotal::points(type.hullDamage);
            EXPECT_EQ(type.lost, std::int64_t{counts[static_cast<std::size_t>(t)]} * r.tally.runs -
                                     survivors[static_cast<std::size_t>(t)])
                << side << "/" << t;
            std::int64_t destroyed = 0;
            for (int by = 1; by <= kTypeCount; ++by)
                destroyed += r.byType->of(side, by).destroyed[static_cast<std::size_t>(t)];
            EXPECT_EQ(destroyed,
                      std::int64_t{otherCounts[static_cast<std::size_t>(t)]} * r.tally.runs -
                          otherSurvivors[static_cast<std::size_t>(t)])
                << side << "/" << t;
            hullLost +=
                static_cast<double>(r.byType->of(other, t).lost) * unitHull(t, other, s.tech);
            if (counts[static_cast<std::size_t>(t)] == 0) {
                EXPECT_EQ(type.shots, 0u) << side << "/" << t;
            }
        }
        EXPECT_GE(hullTaken * (1 + 1e-9), hullLost) << side;
        EXPECT_GT(hullLost, 0) << side;
    }
    EXPECT_EQ(shots, r.shots);
    // Rapid fire against the rocket launchers, or the repeats would prove little.
    EXPECT_GT(repeats, 0u);
    EXPECT_GT(r.byType->of(2, 22).shots + r.byType->of(1, 3).domeDrawn, 0u);
}

TEST(TypeTotals, DamageInPoints) {
    TypeTotals totals;
    RoundReport round;
    round.sides[0].byType[3].shieldDamage = 10.5;
    round.sides[0].byType[3].hullDamage = 1e12 + 0.25;
    totals.addRound(round);
    totals.addRound(round);
    EXPECT_DOUBLE_EQ(TypeTotal::points(totals.of(1, 3).shieldDamage), 21);
    EXPECT_DOUBLE_EQ(TypeTotal::points(totals.of(1, 3).hullDamage), 2e12 + 0.5);
}

}  // namespace
}  // namespace tavrel
