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

// What each unit type did in the same battle, worked out by hand (levels 0). Round 1: the dome
// (attack 1) takes 1 of the collector's shield of 10; the turret (attack 3000) takes the
// fighter's shield of 10 and its hull of 400; the collector's shot, drawn onto the dome, takes 1
// of its shield of 2000. Round 2, the shields whole again: the dome takes 1 of the collector's
// shield; the turret takes what is left of it, 9 (a hundredth of 10 rounds to no gain after the
// hit), and the collector's hull of 1600.
TEST(RoundReports, ScriptedBattleByType) {
    Battle battle;
    battle.attackerCounts[3] = 1;
    battle.attackerCounts[8] = 1;
    battle.defenderCounts[22] = 1;
    battle.defenderCounts[21] = 1;
    Recorder recorder;
    battle.observe(&recorder);
    DrawScript draws({1});
    BattleProbe::simulate(battle, draws);
    ASSERT_EQ(recorder.rounds.size(), 2u);

    struct Row {
        std::int32_t round;
        int side, type;
        std::uint64_t shots, repeats, domeDrawn, noHullDamage;
        double shieldDamage, hullDamage;
        Counts destroyed;
    };
    const std::vector<Row> rows = {
        {1, 1, 8, 1, 0, 1, 1, 1, 0, counts({})},
        {1, 1, 3, 0, 0, 0, 0, 0, 0, counts({})},
        {1, 2, 22, 1, 0, 0, 1, 1, 0, counts({})},
        {1, 2, 21, 1, 0, 0, 0, 10, 400, counts({{3, 1}})},
        {2, 1, 8, 0, 0, 0, 0, 0, 0, counts({})},
        {2, 2, 22, 1, 0, 0, 1, 1, 0, counts({})},
        {2, 2, 21, 1, 0, 0, 0, 9, 1600, counts({{8, 1}})},
    };
    for (const Row& row : rows) {
        const TypeRound& t = recorder.rounds[static_cast<std::size_t>(row.round - 1)]
                                 .sides[static_cast<std::size_t>(row.side - 1)]
                                 .byType[static_cast<std::size_t>(row.type)];
        const std::string where = "round " + std::to_string(row.round) + " side " +
                                  std::to_string(row.side) + " type " + std::to_string(row.type);
        EXPECT_EQ(t.shots, row.shots) << where;
        EXPECT_EQ(t.repeats, row.repeats) << where;
        EXPECT_EQ(t.domeDrawn, row.domeDrawn) << where;
        EXPECT_EQ(t.noHullDamage, row.noHullDamage) << where;
        EXPECT_DOUBLE_EQ(t.shieldDamage, row.shieldDamage) << where;
        EXPECT_DOUBLE_EQ(t.hullDamage, row.hullDamage) << where;
        EXPECT_EQ(t.destroyed, row.destroyed) << where;
    }
}

// Rapid fire and an explosion, by hand (levels 0). Side 1: an assault ship (5: attack 400,
// shield 50, hull 2700, rapid fire 10 against rocket launchers) and a cargo ship (2: shield 25,
// hull 1200); side 2: three rocket launchers (16: attack 80, shield 20, hull 200) and a gauss
// cannon (19: attack 1100). The defences fire first: every draw 0 sends each shot to the
// assault ship, the first unit, whose shield takes 50 of the first shot and nothing of the
// others (a shield worn to 0 stays 0), its hull 30 + 80 + 80; the cannon's draw 1 picks the
// cargo ship and leaves it 125 of its hull, 10 % of it, and the explosion draw 49 (the test's
// 50) blows it up: the rest of its hull counts as taken. Then the assault ship destroys a
// launcher with each shot, the first one and two rapid-fire repeats (draws of 0 against the
// rapid fire's 10), and the third repeat hits the gauss cannon (shield 200, hull 3500), against
// which it has no rapid fire.
TEST(RoundReports, RapidFireRepeatsAndAnExplosionByType) {
    Battle battle;
    battle.attackerCounts[5] = 1;
    battle.attackerCounts[2] = 1;
    battle.defenderCounts[16] = 3;
    battle.defenderCounts[19] = 1;
    Recorder recorder;
    battle.observe(&recorder);
    // Draws in turn: the launchers' targets and explosion tests, the cannon's target and its
    // test; every later draw 0.
    DrawScript draws({0, 0, 0, 0, 0, 0, 1, 49});
    BattleProbe::simulate(battle, draws);
    ASSERT_FALSE(recorder.rounds.empty());
    const auto& sides = recorder.rounds[0].sides;
    const TypeRound& launchers = sides[1].byType[16];
    EXPECT_EQ(launchers.shots, 3u);
    EXPECT_EQ(launchers.repeats, 0u);
    EXPECT_DOUBLE_EQ(launchers.shieldDamage, 50);
    EXPECT_DOUBLE_EQ(launchers.hullDamage, 190);
    EXPECT_EQ(launchers.destroyed, counts({}));
    const TypeRound& cannon = sides[1].byType[19];
    EXPECT_EQ(cannon.shots, 1u);
    EXPECT_DOUBLE_EQ(cannon.shieldDamage, 25);
    EXPECT_DOUBLE_EQ(cannon.hullDamage, 1200);
    EXPECT_EQ(cannon.destroyed, counts({{2, 1}}));
    const TypeRound& assault = sides[0].byType[5];
    EXPECT_EQ(assault.shots, 4u);
    EXPECT_EQ(assault.repeats, 3u);
    EXPECT_EQ(assault.destroyed, counts({{16, 3}}));
    EXPECT_DOUBLE_EQ(assault.shieldDamage, 3 * 20 + 200);
    EXPECT_DOUBLE_EQ(assault.hullDamage, 3 * 200 + 200);
    EXPECT_EQ(sides[0].destroyed, counts({{2, 1}}));
    EXPECT_EQ(sides[1].destroyed, counts({{16, 3}}));
}

struct Generated {
    std::string name;
    Counts ships1, ships2;
};

void PrintTo(const Generated& g, std::ostream* os) {
    *os << g.name;
}

class RoundReportSums : public testing::TestWithParam<Generated> {};

// A side's types add up to the side in one round: the shots and their kinds, and the units each
// type destroyed to the other side's losses. Returns the hulls the side's shots took.
double expectTypesAddUp(const RoundReport& round, std::size_t s) {
    const SideRound& side = round.sides[s];
    const SideRound& other = round.sides[s ^ 1];
    std::uint64_t shots = 0, domeDrawn = 0, noHullDamage = 0;
    double hullDamage = 0;
    Counts destroyed{};
    for (std::size_t t = 1; t <= kTypeCount; ++t) {
        const TypeRound& type = side.byType[t];
        shots += type.shots;
        domeDrawn += type.domeDrawn;
        noHullDamage += type.noHullDamage;
        hullDamage += type.hullDamage;
        EXPECT_LE(type.repeats, type.shots) << "type " << t;
        EXPECT_GE(type.shieldDamage, 0) << "type " << t;
        for (std::size_t e = 1; e <= kTypeCount; ++e)
            destroyed[e] += type.destroyed[e];
        // Only a type present fires.
        if (side.present[t] == 0) {
            EXPECT_EQ(type.shots, 0u) << "type " << t;
        }
    }
    const std::string where =
        "round " + std::to_string(round.round) + " side " + std::to_string(s + 1);
    EXPECT_EQ(shots, side.shots) << where;
    EXPECT_EQ(domeDrawn, side.domeDrawn) << where;
    EXPECT_EQ(noHullDamage, side.noHullDamage) << where;
    EXPECT_EQ(destroyed, other.destroyed) << where;
    return hullDamage;
}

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
    std::array<double, 2> hullTaken{}, hullLost{};  // by each side's shots, of each side
    for (std::size_t s = 0; s < 2; ++s) {
        const Counts& start = s == 0 ? g.ships1 : g.ships2;
        const Counts end = observed.survivors(static_cast<int>(s + 1));
        Counts lost{};
        std::int64_t lostT = 0, lostK = 0;
        double hullDamage = 0;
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
            hullDamage += expectTypesAddUp(recorder.rounds[i], s);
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
        hullTaken[s] = hullDamage;
        for (std::size_t t = 1; t <= kTypeCount; ++t)
            hullLost[s] += (start[t] - end[t]) * static_cast<double>(unitStats[t].hull);
    }
    // Each side's shots took the whole hull of every unit of the other destroyed (levels 0), and
    // some of the survivors'.
    for (std::size_t s = 0; s < 2; ++s)
        EXPECT_GE(hullTaken[s ^ 1] * (1 + 1e-12), hullLost[s]) << "side " << s + 1;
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
