// The look-ahead paths' rare turns, each forced by setting the generator's words by hand: a
// look-ahead that runs out, a forecast that misses its shot, a kill nobody foresaw, foreseen kills
// that use up the targets or lie before a later candidate, target groups that react differently,
// shooters that run out. Each battle is small enough to follow shot by shot, and ends as the plain
// model ends it on the same words, whether its lean stretches look ahead or find each next target
// during the shot before.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/battle.h"
#include "literal_battle.h"
#include "tests/engine/support/probes.h"

namespace tavrel {
namespace {

using Counts = std::array<std::int32_t, kTypeCount + 1>;

// Unit types these battles use (tech levels 0). RR: attack 2000, shield 500, speed 5000, rapid
// fire 5 on ED. SHT: attack 150, speed 10000, rapid fire 5 on ED. KOL: shield 10, hull 1600,
// speed 2000. PP: shield 100, hull 3000, speed 2500. ED: shield 10, hull 200, speed 1.
constexpr int kSHT = 4, kPP = 7, kKOL = 8, kED = 11, kRR = 12;

struct Units {
    int type = 0;
    std::int32_t count = 0;
};

// One draw as the battle makes it: its value and bound, after `rejected` words that the
// generator throws away first (the bound must not be a power of two then).
struct Draw {
    std::uint32_t value = 0, bound = 1, rejected = 0;
};

struct ExitCase {
    std::string name;
    std::vector<Units> side1, side2;
    std::vector<Draw> draws;  // every draw of the battle, in order
    std::int32_t rounds = 0;
    Outcome outcome = Outcome::Draw;
    std::uint64_t shots = 0;
    std::vector<Units> left1, left2;  // survivors
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::uint32_t> wordsOf(const std::vector<Draw>& draws) {
    std::vector<std::uint32_t> words;
    for (const Draw& d : draws) {
        words.insert(words.end(), d.rejected, RandomProbe::kRejected);
        words.push_back(RandomProbe::wordFor(d.value, d.bound));
    }
    return words;
}

Counts countsOf(const std::vector<Units>& units) {
    Counts c{};
    for (const Units& u : units)
        c[static_cast<std::size_t>(u.type)] = u.count;
    return c;
}

// A generator whose first words are the case's, seeded alike for the engine and the model.
Random scripted(const ExitCase& c) {
    Random r(1);
    RandomProbe::setWords(r, wordsOf(c.draws));
    return r;
}

// Rejected words beyond the generator's whole look-ahead.
constexpr std::uint32_t kLongRun = Random::kLookAheadWords + 4;

// Each battle's draws, in the order the plain path makes them: a target draw below the number of
// living targets, an explosion draw below 50 (on ships), a rapid-fire draw below the entry (5).
// clang-format off
const std::vector<ExitCase> kExits = {
    // Lean: each RR surely destroys a KOL. The first shot's forecast for the second foresees
    // both kills, so the next forecast finds no target left; the side is gone before the
    // shooters are.
    {"LeanForeseenKillsLeaveNoTarget", {{kRR, 4}}, {{kKOL, 2}},
     {{1, 2}, {0, 1}},
     1, Outcome::AttackerWins, 2, {{kRR, 4}}, {}},
    // Lean: the second shot's target draw lies past a run of rejected words longer than the
    // look-ahead, so no forecast is made and the shot searches on its own. Two KOL are left to
    // fire (no harm to RR's shield) and fall in round 2.
    {"LeanLookAheadRunsOut", {{kRR, 2}}, {{kKOL, 4}},
     {{3, 4}, {0, 3, kLongRun},
      {0, 2}, {0, 50}, {1, 2}, {0, 50},
      {1, 2}, {0, 1}},
     2, Outcome::AttackerWins, 6, {{kRR, 2}}, {}},
    // Lean: RR leaves a PP at 1100 of 3000 hull, destroyed when the explosion draw is 36 or
    // more. The first explosion draw rejects a word, the second shot's forecast is read one
    // word too early and misses; in round 2 the damaged PP dies without an explosion draw, and
    // the forecast misses again.
    {"LeanForecastMissesItsShot", {{kRR, 2}}, {{kPP, 3}},
     {{0, 3}, {10, 50, 1}, {1, 3}, {49, 50},
      {0, 2}, {0, 50}, {1, 2}, {0, 50},
      {0, 2}, {0, 1}, {49, 50}},
     2, Outcome::AttackerWins, 6, {{kRR, 2}}, {}},
    // Lean: the first shot's explosion destroys PP 0 while the forecasts of the next two wait;
    // their target draws were read with three targets, the real ones have two, and the second
    // shot's target is found past the kill made since its forecast.
    {"LeanKillWithinTheWindow", {{kRR, 3}}, {{kPP, 3}},
     {{0, 3}, {49, 50}, {1, 2}, {0, 50}, {0, 2}, {0, 50},
      {0, 3}, {0, 50}, {1, 3}, {0, 50},
      {0, 2}, {0, 1}},
     2, Outcome::AttackerWins, 7, {{kRR, 3}}, {}},
    // Lean: every shot destroys the first living KOL; each forecast's candidate lies on a unit
    // that an earlier foreseen shot destroys, and steps past it.
    {"LeanForeseenKillBeforeTheCandidate", {{kRR, 3}}, {{kKOL, 4}},
     {{0, 4}, {0, 3}, {0, 2},
      {0, 3}, {0, 50},
      {0, 1}},
     2, Outcome::AttackerWins, 5, {{kRR, 3}}, {}},
    // Lean: each RR surely destroys a KOL. The word after the first shot's target draw would be
    // thrown away, so the second shot's target is not found during the first; the plain draw
    // rejects it and takes the next.
    {"LeanNextTargetWordRejected", {{kRR, 3}}, {{kKOL, 4}},
     {{0, 4}, {0, 3, 1}, {0, 2},
      {0, 3}, {0, 50},
      {0, 1}},
     2, Outcome::AttackerWins, 5, {{kRR, 3}}, {}},
    // General: rapid fire on ED. The first target draw lies past a run of rejected words longer
    // than the look-ahead, so the shot is fought without a forecast; rapid fire (draws 0 of 5)
    // lets the one RR destroy all three ED.
    {"AheadLookAheadRunsOut", {{kRR, 1}}, {{kED, 3}},
     {{2, 3, kLongRun}, {0, 5}, {1, 2}, {0, 5}, {0, 1}, {0, 5}},
     1, Outcome::AttackerWins, 3, {{kRR, 1}}, {}},
    // General: the same, with the run of rejected words inside the first shot's rapid-fire draw:
    // the forecast has its target but not its next draws.
    {"AheadLookAheadRunsOutInARapidFireDraw", {{kRR, 1}}, {{kED, 3}},
     {{2, 3}, {0, 5, kLongRun}, {1, 2}, {0, 5}, {0, 1}, {0, 5}},
     1, Outcome::AttackerWins, 3, {{kRR, 1}}, {}},
    // General: SHT leaves ED 0 at hull 60 (an explosion draw of 30 or more destroys it), fires
    // again, and destroys it without the explosion draw the forecast expected: its rapid-fire
    // draw comes a word early, so the forecast's value is not taken, and the forecast made for
    // the third shot is lost.
    {"AheadForecastsLostToAnUnforeseenKill", {{kSHT, 1}}, {{kED, 2}},
     {{0, 2}, {10, 50}, {0, 5}, {0, 2}, {0, 5}, {0, 1}, {49, 50}, {0, 5}},
     1, Outcome::AttackerWins, 3, {{kSHT, 1}}, {}},
    // General: the same, but where the real rapid-fire draw gives 0 (fire again) the foreseen
    // one, a word later, read 4 (stop); taking it over would end SHT's turn. The third shot's
    // target draw, below 1, takes any word: this one is that 4 of 5.
    {"AheadForeseenDrawTakenOnlyInItsPlace", {{kSHT, 1}}, {{kED, 2}},
     {{0, 2}, {10, 50}, {0, 5}, {0, 2}, {0, 5}, {4, 5}, {49, 50}, {0, 5}},
     1, Outcome::AttackerWins, 3, {{kSHT, 1}}, {}},
    // General, targets unlike (as below): the first shot's explosion destroys PP 0 unforeseen.
    // The second shot's forecast drew below 4 at the very word where the real draw is below 3:
    // 2 (KOL) there, 1 (PP 2) here; PP 2 survives at hull 1100. Round 2 takes KOL and PP 2
    // (no explosion draw once the hull is gone), round 3 PP 1.
    {"AheadForeseenDrawTakenOnlyWithItsBound", {{kRR, 2}}, {{kPP, 3}, {kKOL, 1}},
     {{0, 4}, {49, 50}, {1, 3}, {0, 50},
      {0, 2}, {0, 50}, {0, 2}, {0, 50}, {0, 2}, {0, 50},
      {2, 3}, {1, 2},
      {0, 2}, {0, 50},
      {0, 1}, {49, 50}},
     3, Outcome::AttackerWins, 9, {{kRR, 2}}, {}},
    // General: two foreseen kills take both ED; the third forecast has no target left.
    {"AheadForeseenKillsLeaveNoTarget", {{kRR, 1}}, {{kED, 2}},
     {{1, 2}, {0, 5}, {0, 1}, {0, 5}},
     1, Outcome::AttackerWins, 2, {{kRR, 1}}, {}},
    // General: neither RR fires again (draw 4 of 5), the forecasts stop at the last shooter and
    // three ED are left; in round 2 one RR destroys them with rapid fire.
    {"AheadShootersRunOut", {{kRR, 2}}, {{kED, 5}},
     {{0, 5}, {4, 5}, {0, 4}, {4, 5},
      {0, 2}, {0, 50}, {1, 2}, {0, 50}, {0, 2}, {0, 50},
      {0, 3}, {0, 5}, {0, 2}, {0, 5}, {0, 1}, {0, 5}},
     2, Outcome::AttackerWins, 8, {{kRR, 2}}, {}},
    // General: RR fires again on ED but not on KOL, so each forecast looks its target up before
    // its next draws: ED (the second target) first, then KOL with no rapid-fire draw.
    {"AheadTargetGroupsDiffer", {{kRR, 1}}, {{kKOL, 1}, {kED, 1}},
     {{1, 2}, {0, 5}, {0, 1}},
     1, Outcome::AttackerWins, 2, {{kRR, 1}}, {}},
    // Without rapid fire, but RR surely destroys KOL and not PP (an explosion draw of 36 or more
    // destroys one), so the stretch is not lean: the general path looks each target up. PP, the
    // faster, comes first in the list.
    {"AheadTargetsReactUnlike", {{kRR, 2}}, {{kPP, 1}, {kKOL, 1}},
     {{0, 2}, {49, 50}, {0, 1}},
     1, Outcome::AttackerWins, 2, {{kRR, 2}}, {}},
};
// clang-format on

// Each battle is fought twice: with lean stretches looking ahead however few their targets, and
// with the targets of these small battles found shot by shot, as usual.
class BattleFastExits : public testing::TestWithParam<std::tuple<ExitCase, bool>> {};

TEST_P(BattleFastExits, EndsAsScriptedAndAsThePlainModel) {
    const auto& [c, forecasts] = GetParam();
    Battle battle;
    battle.attackerCounts = countsOf(c.side1);
    battle.defenderCounts = countsOf(c.side2);
    if (forecasts)
        BattleProbe::setLookAheadFrom(battle, 0);
    Random engineDraws = scripted(c);
    const BattleResult fought = battle.simulate(engineDraws);

    EXPECT_EQ(fought.rounds, c.rounds);
    EXPECT_EQ(fought.outcome, c.outcome);
    EXPECT_EQ(battle.shots(), c.shots);
    // Every scripted draw was made, and no other.
    EXPECT_EQ(engineDraws.draws(), c.draws.size());
    EXPECT_EQ(engineDraws.position(), wordsOf(c.draws).size());
    EXPECT_EQ(battle.survivors(1), countsOf(c.left1));
    EXPECT_EQ(battle.survivors(2), countsOf(c.left2));

    Random modelDraws = scripted(c);
    const literal::Result model =
        literal::simulate(battle.tech, battle.attackerCounts, battle.defenderCounts, modelDraws);
    EXPECT_EQ(fought.rounds, model.rounds);
    EXPECT_EQ(static_cast<std::int32_t>(fought.outcome), model.outcome);
    EXPECT_EQ(battle.shots(), model.shots);
    EXPECT_EQ(engineDraws.position(), modelDraws.position());
    for (int side = 1; side <= 2; ++side) {
        const auto& units = side == 1 ? model.attackerUnits : model.defenderUnits;
        ASSERT_EQ(battle.unitsAlive(side), units.size()) << "side " << side;
        for (std::size_t i = 0; i < units.size(); ++i) {
            const LivingUnit e = BattleProbe::unitAt(battle, side, i);
            EXPECT_EQ(e.type, units[i].type) << side << ':' << i;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(e.shield),
                      std::bit_cast<std::uint64_t>(units[i].shield))
                << side << ':' << i;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(e.hull),
                      std::bit_cast<std::uint64_t>(units[i].hull))
                << side << ':' << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Exits, BattleFastExits,
                         testing::Combine(testing::ValuesIn(kExits), testing::Bool()),
                         [](const auto& param) {
                             return std::get<0>(param.param).name +
                                    (std::get<1>(param.param) ? "Forecasts" : "ShotByShot");
                         });

// The words set by hand are the ones the draws take, rejected words included, and the
// generator goes on from its seed after them.
TEST(RandomProbe, SetWordsGivesTheScriptedDraws) {
    Random r(7);
    Random plain(7);
    const std::vector<Draw> draws = {{0, 3}, {2, 3, 5}, {49, 50}, {0, 1}, {999, 1000}};
    RandomProbe::setWords(r, wordsOf(draws));
    for (const Draw& d : draws)
        EXPECT_EQ(r.below(d.bound), d.value);
    EXPECT_EQ(r.position(), 10u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.below(1000), plain.below(1000)) << i;
    EXPECT_THROW(RandomProbe::setWords(r, std::vector<std::uint32_t>(RandomProbe::kMaxWords + 1)),
                 std::length_error);
}

}  // namespace
}  // namespace tavrel
