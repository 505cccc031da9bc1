// The engine against the combat rules' own order of units, by the numbers. The engine keeps each
// group's living units packed (a destroyed unit's place taken by another of its group), so with
// the same draws it fights other battles than the rules' order would; what must hold is that its
// battles come out with the same chances. Many battles of each of several kinds are fought by the
// engine and by the literal model in the rules' order, each from draws of its own, and their
// outcome shares, rounds, losses and survivors by type are compared.
//
// Each figure is tested on its own: a two-sample z test on the mean of a battle's losses of each
// side, of its survivors of each type present and of its shots, and a chi-square test (made a z
// score by the Wilson-Hilferty transform) on the shares of outcomes and of battle lengths. A
// figure fails at |z| >= kLimit = 5, a chance of 6 in 10^7 for a figure whose two sides fight
// alike, so that the fifty or so figures here fail together about once in 3 x 10^4 seeds. The
// smallest deviation a test catches nine times in ten is (kLimit + 1.28) standard errors of the
// difference; the test records it for every figure (--gtest_output=xml), and kinds() gives the
// figures of this machine's run. That the tests can fail is shown by fighting the model with a
// fault planted on purpose, one type hit 1 % too often: z = 10.5 on its survivors.
//
// What the tests do not catch: a fault that leaves every figure's chances as they are. The order
// of a group's units is one: which unit of a group fires does not change a shot, so even a
// bookkeeping that lets a unit that fired take the turn of one that did not (the same number of
// turns, other units) differs from the rules only through the units' states, too little to show
// in these figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/battle.h"
#include "literal_battle.h"
#include "tests/engine/support/probes.h"

namespace tavrel {
namespace {

using Counts = std::array<std::int32_t, kTypeCount + 1>;

constexpr double kLimit = 5.0;

struct Kind {
    std::string name;
    TechLevels tech;
    Counts attackers{}, defenders{};
    int battles = 0;
    std::int32_t lastRound = kMaxRounds;
};

// SH 1, I 3, SHT 4, KORV 5, FR 6, KOL 8, RZ 9, RR 12, GAL 14, RB 16, IKL 17, MK 22, BK 23. The
// deviations caught nine times in ten, measured on AMD EPYC: in brackets.
std::vector<Kind> kinds() {
    std::vector<Kind> k;
    // Both sides' heavy fighters in one speed group, taking turns: units damaged in one round
    // fire or fall before their turn in the next, so the split between the units that fired and
    // those still to fire is tested round after round. [0.53 survivors of 20 on either side,
    // 1.2 shots]
    k.push_back({"SharedSpeedGroup", {}, {}, {}, 6000});
    k.back().attackers[4] = 20;
    k.back().defenders[4] = 20;
    // Fighters, heavy fighters and corvettes on both sides, three shared speed groups with rapid
    // fire of corvettes on fighters, and different levels. [0.03 to 0.4 survivors a type, 3.4
    // shots]
    k.push_back({"MixedFleetsRapidFire", {}, {}, {}, 3000});
    k.back().tech.attacker.hull = 3;
    k.back().tech.defender.attack = 2;
    k.back().attackers[3] = 30;
    k.back().attackers[4] = 10;
    k.back().attackers[5] = 5;
    k.back().defenders[3] = 25;
    k.back().defenders[4] = 12;
    k.back().defenders[5] = 6;
    // Three small and two large domes in front of rocket batteries and light lasers, against
    // corvettes and battleships that wear them down: a dome group keeps its order, and which
    // dome stands first decides the dome tests. [0.03 small and 0.11 large domes, 2 shots]
    k.push_back({"DomesInNumbers", {}, {}, {}, 3000});
    k.back().attackers[5] = 30;
    k.back().attackers[6] = 8;
    k.back().defenders[16] = 40;
    k.back().defenders[17] = 10;
    k.back().defenders[22] = 3;
    k.back().defenders[23] = 2;
    // Probes at drive level 41 stand ahead of the small domes, so the second place of the
    // defender's list is a probe or a dome as the probes fall. [0.13 to 0.26 survivors a type]
    k.push_back({"ProbesAheadOfDomes", {}, {}, {}, 3000});
    k.back().tech.defender.drive1 = 41;
    k.back().attackers[4] = 15;
    k.back().attackers[14] = 4;
    k.back().defenders[9] = 3;
    k.back().defenders[22] = 2;
    k.back().defenders[16] = 20;
    // Battlecruisers' rapid fire on heavy fighters and battleships, one side's turns running out
    // before the other's. [0.01 to 0.31 survivors a type, 2 shots]
    k.push_back({"BattlecruisersRapidFire", {}, {}, {}, 3000});
    k.back().attackers[14] = 6;
    k.back().attackers[4] = 15;
    k.back().defenders[6] = 4;
    k.back().defenders[4] = 15;
    k.back().defenders[3] = 20;
    // One round of sure kills: 100 destroyers, faster than everything else, destroy 100 of
    // 200 small cargo ships and collectors, which cannot harm them. The survivors of each type
    // follow the target draws alone, which makes this the kind that shows a bias in them.
    // [0.20 of 50 survivors of a type, 0.4 %]
    k.push_back({"SureKillsOneRound", {}, {}, {}, 24000, 1});
    k.back().tech.attacker.drive3 = 1;
    k.back().attackers[12] = 100;
    k.back().defenders[1] = 100;
    k.back().defenders[8] = 100;
    return k;
}

// A sample of battles of one kind: outcome and round counts, and sums of each battle's figures.
struct Sample {
    double battles = 0;
    std::array<double, 3> outcomes{};             // defender, draw, attacker
    std::array<double, kMaxRounds + 1> rounds{};  // battles by rounds fought
    // 0, 1: losses of side 1 and 2 in both resources; 2 + t: side 1's survivors of type t,
    // 2 + kTypeCount + 1 + t: side 2's; last, the shots fired.
    static constexpr std::size_t kFigures = 3 + 2 * (kTypeCount + 1);
    std::array<double, kFigures> sum{}, squares{};

    void add(std::int32_t outcome, std::int32_t roundsFought, std::uint64_t shots,
             const Counts& start1, const Counts& start2, const Counts& left1, const Counts& left2) {
        battles += 1;
        outcomes[outcome < 0 ? 0 : outcome == 0 ? 1 : 2] += 1;
        rounds[static_cast<std::size_t>(roundsFought)] += 1;
        std::array<double, kFigures> f{};
        f[kFigures - 1] = static_cast<double>(shots);
        for (int t = 1; t <= kTypeCount; ++t) {
            const auto u = static_cast<std::size_t>(t);
            const double cost = static_cast<double>(unitStats[u].costT + unitStats[u].costK);
            f[0] += (std::max(start1[u], 0) - left1[u]) * cost;
            f[1] += (std::max(start2[u], 0) - left2[u]) * cost;
            f[2 + u] = left1[u];
            f[2 + kTypeCount + 1 + u] = left2[u];
        }
        for (std::size_t i = 0; i < kFigures; ++i) {
            sum[i] += f[i];
            squares[i] += f[i] * f[i];
        }
    }
};

std::string figureName(std::size_t i) {
    if (i == 0)
        return "attacker losses";
    if (i == 1)
        return "defender losses";
    if (i == Sample::kFigures - 1)
        return "shots fired";
    const bool attacker = i < 2 + kTypeCount + 1;
    const std::size_t type = attacker ? i - 2 : i - 2 - kTypeCount - 1;
    return std::string(attacker ? "attacker's " : "defender's ") + std::string(unitCode[type]) +
           " left";
}

struct Finding {
    std::string figure;
    double z = 0;
    double standardError = 0;  // of the difference of the means; 0 for the shares
};

// A chi-square statistic with its degrees of freedom as a standard normal score.
double wilsonHilferty(double chi2, double df) {
    const double v = 2.0 / (9.0 * df);
    return (std::cbrt(chi2 / df) - (1 - v)) / std::sqrt(v);
}

// The chi-square test of two samples' counts over the same categories, as a z score.
template <std::size_t N>
double sharesZ(const std::array<double, N>& a, double na, const std::array<double, N>& b,
               double nb) {
    double chi2 = 0;
    double categories = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const double total = a[i] + b[i];
        if (total == 0)
            continue;
        categories += 1;
        const double ea = total * na / (na + nb), eb = total * nb / (na + nb);
        chi2 += (a[i] - ea) * (a[i] - ea) / ea + (b[i] - eb) * (b[i] - eb) / eb;
    }
    return categories < 2 ? 0 : wilsonHilferty(chi2, categories - 1);
}

std::vector<Finding> compare(const Sample& a, const Sample& b) {
    std::vector<Finding> findings;
    findings.push_back({"outcome shares", sharesZ(a.outcomes, a.battles, b.outcomes, b.battles)});
    findings.push_back({"rounds fought", sharesZ(a.rounds, a.battles, b.rounds, b.battles)});
    for (std::size_t i = 0; i < Sample::kFigures; ++i) {
        const double ma = a.sum[i] / a.battles, mb = b.sum[i] / b.battles;
        const double va = std::max(0.0, a.squares[i] / a.battles - ma * ma);
        const double vb = std::max(0.0, b.squares[i] / b.battles - mb * mb);
        const double se = std::sqrt(va / a.battles + vb / b.battles);
        if (se == 0) {
            if (ma != mb)
                findings.push_back({figureName(i), std::numeric_limits<double>::infinity(), 0});
            continue;  // a figure that never varies, as a type that is not there
        }
        findings.push_back({figureName(i), (ma - mb) / se, se});
    }
    return findings;
}

Sample engineSample(const Kind& k, std::uint64_t seedBase) {
    Sample s;
    Battle battle;
    battle.tech = k.tech;
    battle.attackerCounts = k.attackers;
    battle.defenderCounts = k.defenders;
    BattleProbe::setLastRound(battle, k.lastRound);
    for (int i = 0; i < k.battles; ++i) {
        Random rng(seedBase + static_cast<std::uint64_t>(i));
        const BattleResult r = battle.simulate(rng);
        s.add(static_cast<std::int32_t>(r.outcome), r.rounds, battle.shots(), k.attackers,
              k.defenders, battle.survivors(1), battle.survivors(2));
    }
    return s;
}

Sample modelSample(const Kind& k, std::uint64_t seedBase, const literal::Options& options) {
    Sample s;
    for (int i = 0; i < k.battles; ++i) {
        Random rng(seedBase + static_cast<std::uint64_t>(i));
        literal::Options o = options;
        o.lastRound = k.lastRound;
        const literal::Result r = literal::simulate(k.tech, k.attackers, k.defenders, rng, o);
        Counts left1{}, left2{};
        for (const literal::Unit& u : r.attackerUnits)
            ++left1[static_cast<std::size_t>(u.type)];
        for (const literal::Unit& u : r.defenderUnits)
            ++left2[static_cast<std::size_t>(u.type)];
        s.add(r.outcome, r.rounds, r.shots, k.attackers, k.defenders, left1, left2);
    }
    return s;
}

std::string report(const std::vector<Finding>& findings) {
    std::ostringstream out;
    for (const Finding& f : findings) {
        out << "  " << f.figure << ": z " << f.z;
        if (f.standardError > 0)
            out << ", caught from " << (kLimit + 1.28) * f.standardError;
        out << '\n';
    }
    return out.str();
}

double largest(const std::vector<Finding>& findings) {
    double z = 0;
    for (const Finding& f : findings)
        z = std::max(z, std::fabs(f.z));
    return z;
}

constexpr literal::Options kRulesOrder{literal::Removal::KeepOrder, {}, kMaxRounds};

TEST(BattleStatistics, TheEngineFightsWithTheChancesOfTheRulesOrder) {
    std::uint64_t seed = 1;
    for (const Kind& k : kinds()) {
        const Sample engine = engineSample(k, seed * 1000003);
        const Sample rules = modelSample(k, seed * 1000003 + 500000, kRulesOrder);
        const std::vector<Finding> findings = compare(engine, rules);
        EXPECT_LT(largest(findings), kLimit) << k.name << ", engine against the rules' order:\n"
                                             << report(findings);
        RecordProperty(k.name, report(findings));
        ++seed;
    }
}

// The same comparison of the model in the engine's order, with small cargo ships hit 1 % too
// often, against the rules' order on the battles that show it most: it fails, so a fault of
// that size in the engine's target draws would fail the test above.
TEST(BattleStatistics, AOnePercentBiasInTheTargetsFails) {
    const std::vector<Kind> all = kinds();
    const auto k = std::find_if(all.begin(), all.end(),
                                [](const Kind& kind) { return kind.name == "SureKillsOneRound"; });
    ASSERT_NE(k, all.end());
    literal::Options biased;
    biased.bias = {2, 1, 0.01};
    const Sample faulty = modelSample(*k, 77000001, biased);
    const Sample rules = modelSample(*k, 77500001, kRulesOrder);
    const std::vector<Finding> findings = compare(faulty, rules);
    EXPECT_GE(largest(findings), kLimit) << report(findings);
    RecordProperty("biased", report(findings));
}

}  // namespace
}  // namespace tavrel
