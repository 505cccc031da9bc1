#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/game_rules.h"
#include "simbridge/request_setup.h"

namespace tavrel {

// One side and unit type whose survivors are followed battle by battle.
struct SurvivorColumn {
    int side = 0;  // 1 attacker, 2 defender
    int type = 0;  // 1..23
};

// The per-battle values of a batch, kept battle by battle so that spreads and percentiles come
// from the battles themselves. Every battle has a slot of its own, written once, so threads can
// fill different slots at the same time.
class BattleSample {
  public:
    // Room for battles battles of the setup; survivors are kept for the types it holds.
    BattleSample(const BattleSetup& setup, std::int64_t battles);

    // Room for battles battles in all, at least as many as there is; the battles recorded keep
    // their values. Not while a batch records into the sample.
    void grow(std::int64_t battles);

    // The battle's rounds, outcome (positive: attacker won, negative: defender won, 0 a draw)
    // and survivors by type.
    void record(std::int64_t battle, std::int32_t rounds, std::int32_t outcome,
                const ShipCounts& left1, const ShipCounts& left2);

    std::int64_t size() const { return static_cast<std::int64_t>(m_battles.size()); }
    const std::vector<SurvivorColumn>& columns() const { return m_columns; }
    // The step in which the side's losses in both resources come: the greatest common divisor
    // of what one unit of each of its types present costs; 1 where none costs anything.
    std::int64_t lossStep(int side) const;

    // What one battle left behind. Losses are in cost units; resource 0 is the first, 1 the second.
    struct Battle {
        std::int8_t rounds = 0;
        std::int8_t outcome = 0;
        std::array<std::array<std::int64_t, 2>, 2> loss{};  // [side - 1][resource]
    };
    const Battle& battle(std::int64_t index) const {
        return m_battles[static_cast<std::size_t>(index)];
    }
    // The survivors of column column after battle index.
    std::int32_t survivors(std::int64_t index, std::size_t column) const {
        return m_survivors[static_cast<std::size_t>(index) * m_columns.size() + column];
    }

  private:
    BattleSetup m_setup;
    std::vector<SurvivorColumn> m_columns;
    std::vector<Battle> m_battles;
    std::vector<std::int32_t> m_survivors;  // battle-major, one entry per column
};

// A share of the battles with its 95 % Wilson score interval, all in per cent.
struct Share {
    std::int64_t count = 0;
    double percent = 0, low = 0, high = 0;
};

// How a value spread over the battles. sd is the sample standard deviation (0 for one battle);
// the percentiles interpolate linearly between the two nearest ranks.
struct Spread {
    double mean = 0, sd = 0, p5 = 0, p50 = 0, p95 = 0, min = 0, max = 0;
};

// Survivors of one type on one side over the battles.
struct SurvivorSpread {
    SurvivorColumn column;
    double mean = 0, sd = 0;
    std::int32_t min = 0, max = 0;
};

// Counts of battles in bins of a whole number of steps. Every value is a multiple of step, and
// from and width are too: each bin spans width / step of the values that can occur, so none
// looks fuller for spanning one more. Where there are no more than kLossBins different values,
// each has a bin of its own: values lists them in order, bin i holds values[i] alone, from is
// the first and width is step. Otherwise values is empty and bin i holds the values
// from + i * width up to from + (i + 1) * width - 1.
struct Histogram {
    std::int64_t from = 0;
    std::int64_t width = 1;
    std::int64_t step = 1;
    std::vector<std::int64_t> counts;
    std::vector<std::int64_t> values;
};

// A side's losses in the first resource, the second and both.
struct LossSpreads {
    Spread first, second, both;
};

// Battles of a batch worth fighting again, by number; the batch's battles count from 1.
struct NamedBattles {
    // Least total loss of the attacker; ties: most total loss of the defender, then the lowest
    // number.
    std::int64_t best = 0;
    // Most total loss of the attacker; ties: the lowest number.
    std::int64_t worst = 0;
    // Total loss of the attacker nearest to its median; ties: the lowest number.
    std::int64_t median = 0;
};

// Everything the statistics panel and the command line report about a batch.
struct BattleStatistics {
    std::int64_t battles = 0;
    std::uint64_t seed = 0;
    Share attackerWins, defenderWins, draws;
    double roundsMean = 0;
    std::array<std::int64_t, kMaxRounds>
        roundCounts{};                  // [rounds - 1]: battles that lasted so long
    std::array<LossSpreads, 2> losses;  // [side - 1]
    Spread debrisFirst, debrisSecond, debrisBoth;
    // Collectors that one battle's debris needs: its whole debris over a collector's capacity,
    // rounded up. collectors95: enough for at least 95 % of the battles (nearest rank).
    Spread collectors;
    std::int64_t collectors95 = 0;
    std::vector<SurvivorSpread> survivors;  // the columns of the sample, in order
    Histogram attackerLosses;               // the attacker's losses in both resources
    NamedBattles named;
};

// Bins of the attacker's loss histogram, at most.
inline constexpr int kLossBins = 20;

// The 95 % Wilson score interval of hits out of trials, in per cent; trials > 0.
Share wilsonShare(std::int64_t hits, std::int64_t trials);

// The p-th percentile (0 <= p <= 1) of sorted values (at least one), interpolating linearly
// between the ranks around (size - 1) * p.
double percentile(std::span<const double> sorted, double p);

// How values (at least one) spread, each taken over divisor (at least 1); the call reorders
// values. The mean and the percentiles never pass the least and the most value, and equal values
// have a deviation of exactly 0.
Spread spreadOf(std::span<std::int64_t> values, std::int64_t divisor = 1);

// The histogram of values (at least one, within +-2^62) in at most kLossBins bins of a whole
// number of steps (at least 1); where a value is no multiple of step, of the greatest step that
// divides both it and every value.
Histogram histogramOf(std::span<const std::int64_t> values, std::int64_t step);

// The named battles of a full sample (at least one battle).
NamedBattles nameBattles(const BattleSample& sample);

// Works out every figure from the battles of a full sample (at least one battle).
BattleStatistics summarize(const BattleSample& sample, std::uint64_t seed);

}  // namespace tavrel
