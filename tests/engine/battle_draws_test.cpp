// Boundaries of the shot rules that the scripted cases beside this file leave open: each case
// pins the whole sequence of draw sizes, so one draw too many or too few shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/battle.h"

namespace tavrel {
namespace {

struct Units {
    int type;
    std::int32_t count;
};

TTech attackLevel(std::int32_t attack) {
    TTech t;
    t.attack = attack;
    return t;
}

struct Fight {
    Battle battle;
    DrawScript draws;
    std::int32_t rounds = 0, outcome = 99;

    Fight(const std::vector<Units>& side1, const std::vector<Units>& side2,
          std::vector<std::uint32_t> script, TTech tech1 = {}, TTech tech2 = {})
        : draws(std::move(script)) {
        battle.tech.tech1 = tech1;
        battle.tech.tech2 = tech2;
        for (const Units& u : side1)
            battle.ships1[u.type] = u.count;
        for (const Units& u : side2)
            battle.ships2[u.type] = u.count;
        rounds = battle.simulate(outcome, draws);
    }

    std::vector<std::uint32_t> firstBounds(std::size_t n) const {
        const auto& b = draws.bounds();
        return {b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.size()))};
    }
};

// A fighter of attack 410 leaves a shuttle (hull 400, shield 10) at exactly 0: no explosion
// draw, only the rapid-fire draw against the shuttle (entry 2), and the battle is over. Every
// draw of the battle is listed.
TEST(ShotBoundaries, HullAtZeroMakesOnlyTheRapidFireDraw) {
    ASSERT_EQ(getAttack(3, attackLevel(72)), 410.0);
    const Fight f({{3, 1}}, {{1, 1}}, {0, 1}, attackLevel(72), {});
    EXPECT_EQ(f.draws.bounds(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(f.rounds, 1);
    EXPECT_EQ(f.outcome, 1);
}

// Rapid fire is tested on the type hit also when that unit was destroyed: after each kill the
// fighter draws from 2, fires again on 0 and stops on 1.
TEST(ShotBoundaries, RapidFireDrawsAfterAKill) {
    const Fight f({{3, 1}}, {{1, 3}}, {0, 0, 1, 1}, attackLevel(72), {});
    // kill, draw 0: again; kill, draw 1: stop; the last shuttle fires at the fighter.
    EXPECT_EQ(f.firstBounds(6), (std::vector<std::uint32_t>{3, 2, 2, 2, 1, 50}));
    EXPECT_EQ(f.draws.shotLog()[2].side, 2);
}

// The last value of a draw from v ends the rapid fire: 1 from 2 against a shuttle stops the
// fighter, and the two shuttles take their turns.
TEST(ShotBoundaries, RapidFireStopsOnTheLastValue) {
    const Fight f({{3, 1}}, {{1, 2}}, {0, 0, 1});
    EXPECT_EQ(f.firstBounds(7), (std::vector<std::uint32_t>{2, 50, 2, 1, 50, 1, 50}));
    EXPECT_EQ(f.draws.shotLog()[1].side, 2);
}

struct WholeShareCase {
    std::uint32_t draw;  // the explosion draw of round 2's hit
    bool destroyed;
};

class ExplosionAt41 : public ::testing::TestWithParam<WholeShareCase> {};

// A share that is a whole number: the pathfinder (attack 615) brings the assault ship from
// 1000 to 410, 41 %. In round 2 the collector's shot stays in the restored shield; the draw
// gives r = draw + 1, and r = 41 is not above 41: only 42..50 destroy. The pathfinder's next
// uniform pick then shows whether the assault ship is gone.
TEST_P(ExplosionAt41, DestroysOnlyAbove) {
    TTech side1 = attackLevel(113);
    side1.B = 5;  // the collector overtakes the pathfinder
    ASSERT_EQ(getAttack(7, side1), 615.0);
    ASSERT_LT(getAttack(8, side1), 25.0);
    const Fight f({{8, 1}, {7, 1}}, {{4, 1}, {8, 1}},
                  {1, 0, 1, 0, 0, 40,  // round 1: 410 holds with r = 41
                   0, 0,               // the defender's collector
                   1, 0, 0, GetParam().draw},
                  side1, {});
    std::vector<std::uint32_t> expected{2, 50, 2, 50, 2, 50, 2, 50, 2, 50, 2, 50};
    expected.push_back(GetParam().destroyed ? 1 : 2);
    EXPECT_EQ(f.firstBounds(expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Draws, ExplosionAt41,
                         ::testing::Values(WholeShareCase{39, false}, WholeShareCase{40, false},
                                           WholeShareCase{41, true}));

}  // namespace
}  // namespace tavrel
