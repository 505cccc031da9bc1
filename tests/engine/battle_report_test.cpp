// The round-by-round report of an observed battle: exact rows for a scripted battle, and rounds
// that add up to the whole battle for generated ones.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/battle.h"
#include "tests/engine/support/probes.h"

namespace tavrel {
namespace {

using Counts = std::array<std::int32_t, kTypeCount + 1>;

// Keeps every report.
struct Recorder : RoundObserver {
    std::vector<RoundReport> rounds;
    void roundFought(const RoundReport& report) override { rounds.push_back(report); }
};

Counts counts(std::initializer_list<std::pair<int, std::int32_t>> byType) {
    Counts c{};
    for (const auto& [type, n] : byType)
        c[static_cast<std::size_t>(type)] = n;
    return c;
}

// Side 1: a fighter (3) and a collector (8); side 2: a small dome (22) and a plasma turret (21),
// levels 0. Round 1: the dome's shot at the collector cannot pass its shield; the turret
// destroys the fighter outright; the collector's shot goes to the dome, drawn by its test at
// full shield, and cannot pass that shield either. Round 2: the dome again cannot hurt the
// collector, and the turret destroys it.
TEST(RoundReports, ScriptedBattleRowByRow) {
    Battle battle;
    battle.attackerCounts[3] = 1;
    battle.attackerCounts[8] = 1;
    battle.defenderCounts[22] = 1;
    battle.defenderCounts[21] = 1;
    Recorder recorder;
    battle.observe(&recorder);
    DrawScript draws({1});  // the dome's first target: the collector; every later draw 0
    const BattleResult r = BattleProbe::simulate(battle, draws);
    EXPECT_EQ(r.rounds, 2);
    EXPECT_EQ(r.outcome, Outcome::DefenderWins);
    ASSERT_EQ(recorder.rounds.size(), 2u);

    struct Row {
        std::int32_t round;
        int side;
        Counts present, destroyed;
        std::uint64_t shots, domeDrawn, noHullDamage;
        std::int64_t lostT, lostK;
    };
    const std::vector<Row> rows = {
        {1, 1, counts({{3, 1}, {8, 1}}), counts({{3, 1}}), 1, 1, 1, 3000, 1000},
        {1, 2, counts({{21, 1}, {22, 1}}), counts({}), 2, 0, 1, 0, 0},
        {2, 1, counts({{8, 1}}), counts({{8, 1}}), 0, 0, 0, 10000, 6000},
        {2, 2, counts({{21, 1}, {22, 1}}), counts({}), 2, 0, 1, 0, 0},
    };
    for (const Row& row : rows) {
        const RoundReport& report = recorder.rounds[static_cast<std::size_t>(row.round - 1)];
        const SideRound& s = report.sides[static_cast<std::size_t>(row.side - 1)];
        const std::string where =
            "round " + std::to_string(row.round) + " side " + std::to_string(row.side);
        EXPECT_EQ(report.round, row.round) << where;
        EXPECT_EQ(s.present, row.present) << where;
        EXPECT_EQ(s.destroyed, row.destroyed) << where;
        EXPECT_EQ(s.shots, row.shots) << where;
        EXPECT_EQ(s.domeDrawn, row.domeDrawn) << where;
        EXPECT_EQ(s.noHullDamage, row.noHullDamage) << where;
        EXPECT_EQ(s.lostT, row.lostT) << where;
        EXPECT_EQ(s.lostK, row.lostK) << where;
    }
}

struct Generated {
    std::string name;
    Counts ships1, ships2;
};

void PrintTo(const Generated& g, std::ostream* os) {
    *os << g.name;
}

class RoundReportSums : public testing::TestWithParam<Generated> {};

// Battles that without an observer take the lean path, the general look-ahead, the dome skip
// and turns taken in one speed group.
const std::vector<Generated> kGenerated = {
    {"Lean", counts({{3, 3000}}), counts({{16, 800}, {17, 300}})},
    {"RapidFire", counts({{5, 700}, {6, 100}}), counts({{16, 2000}, {21, 20}})},
    {"Domes", counts({{3, 2000}, {8, 500}}), counts({{16, 300}, {22, 1}, {23, 1}})},
    {"TakingTurns", counts({{8, 400}, {3, 50}}), counts({{8, 300}, {4, 60}})},
};

TEST_P(RoundReportSums, RoundsAddUpToTheBattle) {
    const Generated& g = GetParam();
    Battle observed, plain;
    observed.attackerCounts = plain.attackerCounts = g.ships1;
    observed.defenderCounts = plain.defenderCounts = g.ships2;
    Recorder recorder;
    observed.observe(&recorder);
    Random a(31), b(31);
    const BattleResult r = observed.simulate(a);
    const BattleResult unobserved = plain.simulate(b);

    // Observing changes nothing.
    EXPECT_EQ(r.rounds, unobserved.rounds);
    EXPECT_EQ(r.outcome, unobserved.outcome);
    EXPECT_EQ(observed.shots(), plain.shots());
    EXPECT_EQ(a.draws(), b.draws());
    EXPECT_EQ(observed.survivors(1), plain.survivors(1));
    EXPECT_EQ(observed.survivors(2), plain.survivors(2));

    ASSERT_EQ(recorder.rounds.size(), static_cast<std::size_t>(r.rounds));
    std::uint64_t shots = 0;
    for (std::size_t s = 0; s < 2; ++s) {
        const Counts& start = s == 0 ? g.ships1 : g.ships2;
        const Counts end = observed.survivors(static_cast<int>(s + 1));
        Counts lost{};
        std::int64_t lostT = 0, lostK = 0;
        for (std::size_t i = 0; i < recorder.rounds.size(); ++i) {
            const SideRound& row = recorder.rounds[i].sides[s];
            // A round starts with the units the round before ended with.
            Counts expected = start;
            if (i > 0) {
                const SideRound& before = recorder.rounds[i - 1].sides[s];
                for (std::size_t t = 1; t <= kTypeCount; ++t)
                    expected[t] = before.present[t] - before.destroyed[t];
            }
            EXPECT_EQ(row.present, expected) << "side " << s + 1 << " round " << i + 1;
            for (std::size_t t = 1; t <= kTypeCount; ++t)
                lost[t] += row.destroyed[t];
            EXPECT_LE(row.domeDrawn, row.shots);
            EXPECT_LE(row.noHullDamage, row.shots);
            lostT += row.lostT;
            lostK += row.lostK;
            shots += row.shots;
        }
        std::int64_t costT = 0, costK = 0;
        for (std::size_t t = 1; t <= kTypeCount; ++t) {
            EXPECT_EQ(lost[t], start[t] - end[t]) << "side " << s + 1 << " type " << t;
            costT += std::int64_t{start[t] - end[t]} * unitStats[t].costT;
            costK += std::int64_t{start[t] - end[t]} * unitStats[t].costK;
        }
        EXPECT_EQ(lostT, costT) << "side " << s + 1;
        EXPECT_EQ(lostK, costK) << "side " << s + 1;
    }
    EXPECT_EQ(shots, observed.shots());
}

INSTANTIATE_TEST_SUITE_P(Paths, RoundReportSums, testing::ValuesIn(kGenerated),
                         [](const auto& param) { return param.param.name; });

// Domes at full shield draw every shot aimed at the front: the shots of the fighters in round
// one all count as drawn, and none of them can pass the large dome's shield.
TEST(RoundReports, DomeDrawsAndShotsWithoutHullDamage) {
    Battle battle;
    battle.attackerCounts[3] = 500;
    battle.defenderCounts[23] = 1;
    Recorder recorder;
    battle.observe(&recorder);
    Random rng(8);
    battle.simulate(rng);
    ASSERT_FALSE(recorder.rounds.empty());
    const SideRound& fighters = recorder.rounds[0].sides[0];
    EXPECT_EQ(fighters.shots, 500u);
    EXPECT_EQ(fighters.domeDrawn, 500u);
    EXPECT_EQ(fighters.noHullDamage, 500u);
    const SideRound& dome = recorder.rounds[0].sides[1];
    EXPECT_EQ(dome.shots, 1u);
    EXPECT_EQ(dome.domeDrawn, 0u);
    EXPECT_EQ(dome.noHullDamage, 1u);  // an attack of 1 against a fighter's shield of 10
}

// A battle ended early stands where the full battle stood after as many rounds: its shots are
// those of its rounds, its survivors those that began the next one. The full battle is observed
// (the plain path), the shortened one is not (the fast paths), and it is a draw over ten rounds.
TEST(LastRound, EndsTheBattleAsItStoodAfterThatRound) {
    const Counts fighters = counts({{3, 3000}});
    const Counts defence = counts({{16, 600}, {17, 300}, {18, 60}, {19, 15}, {22, 1}, {23, 1}});
    TechLevels tech;
    tech.attacker.attack = tech.attacker.shield = tech.attacker.hull = 10;
    tech.defender = tech.attacker;
    Battle full;
    full.tech = tech;
    full.attackerCounts = fighters;
    full.defenderCounts = defence;
    Recorder recorder;
    full.observe(&recorder);
    Random whole(44);
    const BattleResult all = full.simulate(whole);
    ASSERT_EQ(all.rounds, 10);
    ASSERT_EQ(all.outcome, Outcome::Draw);
    ASSERT_EQ(recorder.rounds.size(), 10u);

    for (const std::int32_t last : {1, 6, 9}) {
        Battle shortened;
        shortened.tech = tech;
        shortened.attackerCounts = fighters;
        shortened.defenderCounts = defence;
        BattleProbe::setLastRound(shortened, last);
        Random rng(44);
        const BattleResult r = shortened.simulate(rng);
        EXPECT_EQ(r.rounds, last);
        EXPECT_EQ(r.outcome, Outcome::Draw);
        std::uint64_t shots = 0;
        for (std::int32_t i = 0; i < last; ++i) {
            const auto& sides = recorder.rounds[static_cast<std::size_t>(i)].sides;
            shots += sides[0].shots + sides[1].shots;
        }
        EXPECT_EQ(shortened.shots(), shots) << last << " rounds";
        const auto& next = recorder.rounds[static_cast<std::size_t>(last)].sides;
        EXPECT_EQ(shortened.survivors(1), next[0].present) << last << " rounds";
        EXPECT_EQ(shortened.survivors(2), next[1].present) << last << " rounds";
    }
}

TEST(LastRound, OnlyOneToTenRounds) {
    Battle battle;
    for (const std::int32_t rounds : {0, 11, -1})
        EXPECT_THROW(BattleProbe::setLastRound(battle, rounds), std::out_of_range) << rounds;
}

}  // namespace
}  // namespace tavrel
