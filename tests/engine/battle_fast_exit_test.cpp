// A side firing alone, in battles whose every draw is set by hand through the generator's words:
// runs of rejected words longer than the generator's look-ahead (which the early fetch of coming
// targets reads), sure kills that empty the target side before the shooters are done, explosions
// of damaged units, rapid fire that outlasts its targets, target groups that react differently.
// Each battle is small enough to follow shot by shot, and ends as scripted and as the plain model
// ends it on the same words, whether the units of its coming targets are fetched early or not.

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
    // Each RR surely destroys a KOL; the side is gone before the shooters are.
    {"SureKillsEmptyTheTargetsFirst", {{kRR, 4}}, {{kKOL, 2}},
     {{1, 2}, {0, 1}},
     1, Outcome::AttackerWins, 2, {{kRR, 4}}, {}},
    // The second shot's target draw lies past a run of rejected words longer than the
    // generator's look-ahead. Two KOL are left to fire (no harm to RR's shield) and fall in
    // round 2.
    {"RejectedRunBeyondTheLookAhead", {{kRR, 2}}, {{kKOL, 4}},
     {{3, 4}, {0, 3, kLongRun},
      {0, 2}, {0, 50}, {1, 2}, {0, 50},
      {1, 2}, {0, 1}},
     2, Outcome::AttackerWins, 6, {{kRR, 2}}, {}},
    // RR leaves a PP at 1100 of 3000 hull, destroyed when the explosion draw is 36 or more. The
    // first explosion draw rejects a word; in round 2 the damaged PP dies without an explosion
    // draw.
    {"ExplosionDrawRejectsAWord", {{kRR, 2}}, {{kPP, 3}},
     {{0, 3}, {10, 50, 1}, {1, 3}, {49, 50},
      {0, 2}, {0, 50}, {1, 2}, {0, 50},
      {0, 2}, {0, 1}, {49, 50}},
     2, Outcome::AttackerWins, 6, {{kRR, 2}}, {}},
    // The first shot's explosion destroys PP 0, and the next two target draws are below two.
    {"ExplosionShrinksTheTargets", {{kRR, 3}}, {{kPP, 3}},
     {{0, 3}, {49, 50}, {1, 2}, {0, 50}, {0, 2}, {0, 50},
      {0, 3}, {0, 50}, {1, 3}, {0, 50},
      {0, 2}, {0, 1}},
     2, Outcome::AttackerWins, 7, {{kRR, 3}}, {}},
    // Every shot destroys the first living KOL, whose place the group's last unit takes.
    {"EveryShotTakesTheFirstTarget", {{kRR, 3}}, {{kKOL, 4}},
     {{0, 4}, {0, 3}, {0, 2},
      {0, 3}, {0, 50},
      {0, 1}},
     2, Outcome::AttackerWins, 5, {{kRR, 3}}, {}},
    // Each RR surely destroys a KOL. The word after the first shot's target draw is thrown
    // away, and the second shot's target draw takes the next.
    {"NextTargetWordRejected", {{kRR, 3}}, {{kKOL, 4}},
     {{0, 4}, {0, 3, 1}, {0, 2},
      {0, 3}, {0, 50},
      {0, 1}},
     2, Outcome::AttackerWins, 5, {{kRR, 3}}, {}},
    // Rapid fire on ED. The first target draw lies past a run of rejected words longer than the
    // generator's look-ahead; rapid fire (draws 0 of 5) lets the one RR destroy all three ED.
    {"RapidFireAfterARejectedRun", {{kRR, 1}}, {{kED, 3}},
     {{2, 3, kLongRun}, {0, 5}, {1, 2}, {0, 5}, {0, 1}, {0, 5}},
     1, Outcome::AttackerWins, 3, {{kRR, 1}}, {}},
    // The same, with the run of rejected words inside the first shot's rapid-fire draw.
    {"RejectedRunInARapidFireDraw", {{kRR, 1}}, {{kED, 3}},
     {{2, 3}, {0, 5, kLongRun}, {1, 2}, {0, 5}, {0, 1}, {0, 5}},
     1, Outcome::AttackerWins, 3, {{kRR, 1}}, {}},
    // SHT leaves ED 0 at hull 60 (an explosion draw of 30 or more destroys it), fires again,
    // and destroys it without an explosion draw, so its rapid-fire draw comes a word early.
    {"RapidFireFinishesADamagedTarget", {{kSHT, 1}}, {{kED, 2}},
     {{0, 2}, {10, 50}, {0, 5}, {0, 2}, {0, 5}, {0, 1}, {49, 50}, {0, 5}},
     1, Outcome::AttackerWins, 3, {{kSHT, 1}}, {}},
    // The same, but the word after the rapid-fire draw of 0 (fire again) would be a 4 of 5
    // (stop); the third shot's target draw, below 1, takes it.
    {"RapidFireDrawsInTheirPlace", {{kSHT, 1}}, {{kED, 2}},
     {{0, 2}, {10, 50}, {0, 5}, {0, 2}, {0, 5}, {4, 5}, {49, 50}, {0, 5}},
     1, Outcome::AttackerWins, 3, {{kSHT, 1}}, {}},
    // Targets unlike (as below): the first shot's explosion destroys PP 0, and the second
    // shot's draw below 3 at a word that below 4 would give KOL gives PP 2, which survives at
    // hull 1100. Round 2 takes KOL and PP 2 (no explosion draw once the hull is gone), round 3
    // PP 1.
    {"TwoTargetGroupsOverThreeRounds", {{kRR, 2}}, {{kPP, 3}, {kKOL, 1}},
     {{0, 4}, {49, 50}, {1, 3}, {0, 50},
      {0, 2}, {0, 50}, {0, 2}, {0, 50}, {0, 2}, {0, 50},
      {2, 3}, {1, 2},
      {0, 2}, {0, 50},
      {0, 1}, {49, 50}},
     3, Outcome::AttackerWins, 9, {{kRR, 2}}, {}},
    // Two kills take both ED; the third shot finds no target.
    {"RapidFireEmptiesTheTargets", {{kRR, 1}}, {{kED, 2}},
     {{1, 2}, {0, 5}, {0, 1}, {0, 5}},
     1, Outcome::AttackerWins, 2, {{kRR, 1}}, {}},
    // Neither RR fires again (draw 4 of 5) and three ED are left; in round 2 one RR destroys
    // them with rapid fire.
    {"ShootersRunOutFirst", {{kRR, 2}}, {{kED, 5}},
     {{0, 5}, {4, 5}, {0, 4}, {4, 5},
      {0, 2}, {0, 50}, {1, 2}, {0, 50}, {0, 2}, {0, 50},
      {0, 3}, {0, 5}, {0, 2}, {0, 5}, {0, 1}, {0, 5}},
     2, Outcome::AttackerWins, 8, {{kRR, 2}}, {}},
    // RR fires again on ED but not on KOL: ED (the second target) first, then KOL with no
    // rapid-fire draw.
    {"RapidFireOnOneGroupOnly", {{kRR, 1}}, {{kKOL, 1}, {kED, 1}},
     {{1, 2}, {0, 5}, {0, 1}},
     1, Outcome::AttackerWins, 2, {{kRR, 1}}, {}},
    // Without rapid fire, but RR surely destroys KOL and not PP (an explosion draw of 36 or more
    // destroys one). PP, the faster, comes first in the list.
    {"TargetsReactUnlike", {{kRR, 2}}, {{kPP, 1}, {kKOL, 1}},
     {{0, 2}, {49, 50}, {0, 1}},
     1, Outcome::AttackerWins, 2, {{kRR, 2}}, {}},
};
// clang-format on

// Each battle is fought twice: with the units of the coming targets fetched early however few they
// are, and without, as battles this small are fought.
class BattleFastExits : public testing::TestWithParam<std::tuple<ExitCase, bool>> {};

TEST_P(BattleFastExits, EndsAsScriptedAndAsThePlainModel) {
    const auto& [c, fetchEarly] = GetParam();
    Battle battle;
    battle.attackerCounts = countsOf(c.side1);
    battle.defenderCounts = countsOf(c.side2);
    if (fetchEarly)
        BattleProbe::setPrefetchFrom(battle, 0);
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
                                    (std::get<1>(param.param) ? "FetchedEarly" : "Plain");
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
