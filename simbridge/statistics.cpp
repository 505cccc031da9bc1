#include "simbridge/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tavrel {

namespace {

// The standard normal quantile of 0.975: the two-sided 95 % interval.
constexpr double kZ95 = 1.959963984540054;

// The p-th percentile of values as percentile() gives it for their sorted order, found by
// partial ordering: a full sort of every series of a large batch would cost more than the rest.
double selectPercentile(std::vector<double>& values, double p) {
    const double rank = static_cast<double>(values.size() - 1) * p;
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(below);
    std::nth_element(values.begin(), at, values.end());
    const double low = *at;
    const double high = below + 1 < values.size() ? *std::min_element(at + 1, values.end()) : low;
    return low + (rank - static_cast<double>(below)) * (high - low);
}

// Mean, sample deviation, extremes and, when asked, percentiles of values, which the call
// reorders.
Spread spreadOf(std::vector<double>& values, bool percentiles) {
    Spread s;
    if (values.empty())
        return s;
    // Sums in battle order, in extended precision: the same battles always give the same bits.
    long double sum = 0;
    for (const double v : values)
        sum += v;
    const long double n = static_cast<long double>(values.size());
    const long double mean = sum / n;
    long double squares = 0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    s.mean = static_cast<double>(mean);
    s.sd = values.size() > 1 ? static_cast<double>(std::sqrt(squares / (n - 1))) : 0.0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    s.min = *low;
    s.max = *high;
    if (percentiles) {
        s.p5 = selectPercentile(values, 0.05);
        s.p50 = selectPercentile(values, 0.50);
        s.p95 = selectPercentile(values, 0.95);
    }
    return s;
}

// Integer division rounding up, for a non-negative numerator and a positive divisor.
std::int64_t divideUp(std::int64_t value, std::int64_t divisor) {
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

Histogram histogramOf(const std::vector<std::int64_t>& values) {
    Histogram h;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    h.from = *low;
    // Whole-number bins, so that every value falls into exactly one and no bin is half empty.
    const std::int64_t range = *high - *low + 1;
    h.width = std::max<std::int64_t>(1, divideUp(range, kLossBins));
    h.counts.assign(static_cast<std::size_t>(divideUp(range, h.width)), 0);
    for (const std::int64_t v : values)
        ++h.counts[static_cast<std::size_t>((v - h.from) / h.width)];
    return h;
}

}  // namespace

BattleSample::BattleSample(const BattleSetup& setup, std::int64_t battles) : m_setup(setup) {
    if (battles < 1)
        throw std::invalid_argument("a sample holds at least one battle");
    for (int side = 1; side <= 2; ++side) {
        const ShipCounts& ships = side == 1 ? setup.ships1 : setup.ships2;
        for (int t = 1; t <= kTypeCount; ++t)
            if (ships[t] > 0)
                m_columns.push_back({side, t});
    }
    m_battles.resize(static_cast<std::size_t>(battles));
    m_survivors.resize(static_cast<std::size_t>(battles) * m_columns.size());
}

void BattleSample::record(std::int64_t battle, std::int32_t rounds, std::int32_t outcome,
                          const ShipCounts& left1, const ShipCounts& left2) {
    Battle& b = m_battles.at(static_cast<std::size_t>(battle));
    b.rounds = static_cast<std::int8_t>(rounds);
    b.outcome = static_cast<std::int8_t>(outcome > 0 ? 1 : outcome < 0 ? -1 : 0);
    for (int side = 1; side <= 2; ++side) {
        const ShipCounts& ships = side == 1 ? m_setup.ships1 : m_setup.ships2;
        const ShipCounts& left = side == 1 ? left1 : left2;
        auto& loss = b.loss[static_cast<std::size_t>(side - 1)];
        loss = {};
        // A negative count enters the losses with its negative value, as on the page.
        for (int t = 1; t <= kTypeCount; ++t) {
            const std::int64_t lost = static_cast<std::int64_t>(ships[t]) - left[t];
            loss[0] += lost * unitStats[t].costT;
            loss[1] += lost * unitStats[t].costK;
        }
    }
    std::int32_t* row = m_survivors.data() + static_cast<std::size_t>(battle) * m_columns.size();
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        row[c] = (m_columns[c].side == 1 ? left1 : left2)[m_columns[c].type];
}

Share wilsonShare(std::int64_t hits, std::int64_t trials) {
    if (trials < 1 || hits < 0 || hits > trials)
        throw std::invalid_argument("a share needs 0 <= hits <= trials and trials > 0");
    const double n = static_cast<double>(trials);
    const double p = static_cast<double>(hits) / n;
    const double z2 = kZ95 * kZ95;
    const double denominator = 1 + z2 / n;
    const double centre = (p + z2 / (2 * n)) / denominator;
    const double half = kZ95 * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / denominator;
    Share s;
    s.count = hits;
    s.percent = 100 * p;
    // At 0 and at all hits the bound is exact in theory; rounding must not push it past.
    s.low = 100 * std::clamp(centre - half, 0.0, 1.0);
    s.high = 100 * std::clamp(centre + half, 0.0, 1.0);
    if (hits == 0)
        s.low = 0;
    if (hits == trials)
        s.high = 100;
    return s;
}

double percentile(std::span<const double> sorted, double p) {
    if (sorted.empty())
        throw std::invalid_argument("a percentile needs at least one value");
    const double rank = static_cast<double>(sorted.size() - 1) * p;
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = rank - static_cast<double>(below);
    return sorted[below] + fraction * (sorted[above] - sorted[below]);
}

NamedBattles nameBattles(const BattleSample& sample) {
    const std::int64_t n = sample.size();
    auto total = [&](std::int64_t i, std::size_t side) {
        const auto& loss = sample.battle(i).loss[side];
        return loss[0] + loss[1];
    };
    std::vector<std::int64_t> sorted(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        sorted[static_cast<std::size_t>(i)] = total(i, 0);
    std::sort(sorted.begin(), sorted.end());
    // Twice the median, so that the midpoint of an even count stays a whole number and the
    // distances compare exactly; a loss is far below a quarter of the int64 range.
    const std::int64_t twiceMedian =
        sorted[static_cast<std::size_t>((n - 1) / 2)] + sorted[static_cast<std::size_t>(n / 2)];

    std::int64_t best = 0, worst = 0, median = 0;
    for (std::int64_t i = 1; i < n; ++i) {
        const std::int64_t loss = total(i, 0);
        // Only a strictly better value moves a choice, so ties keep the lowest number.
        if (loss < total(best, 0) || (loss == total(best, 0) && total(i, 1) > total(best, 1)))
            best = i;
        if (loss > total(worst, 0))
            worst = i;
        if (std::abs(2 * loss - twiceMedian) < std::abs(2 * total(median, 0) - twiceMedian))
            median = i;
    }
    return {best + 1, worst + 1, median + 1};
}

BattleStatistics summarize(const BattleSample& sample, std::uint64_t seed) {
    const std::int64_t n = sample.size();
    BattleStatistics st;
    st.battles = n;
    st.seed = seed;

    std::int64_t wins = 0, losses = 0, draws = 0, rounds = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const BattleSample::Battle& b = sample.battle(i);
        wins += b.outcome > 0;
        losses += b.outcome < 0;
        draws += b.outcome == 0;
        rounds += b.rounds;
        ++st.roundCounts[static_cast<std::size_t>(
            std::clamp(b.rounds, std::int8_t{1}, std::int8_t{kMaxRounds}) - 1)];
    }
    st.attackerWins = wilsonShare(wins, n);
    st.defenderWins = wilsonShare(losses, n);
    st.draws = wilsonShare(draws, n);
    st.roundsMean = static_cast<double>(rounds) / static_cast<double>(n);

    std::vector<double> values(static_cast<std::size_t>(n));
    auto spreadOver = [&](auto valueOf) {
        for (std::int64_t i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = valueOf(sample.battle(i));
        return spreadOf(values, true);
    };
    for (std::size_t side = 0; side < 2; ++side) {
        LossSpreads& l = st.losses[side];
        l.first =
            spreadOver([side](const auto& b) { return static_cast<double>(b.loss[side][0]); });
        l.second =
            spreadOver([side](const auto& b) { return static_cast<double>(b.loss[side][1]); });
        l.both = spreadOver([side](const auto& b) {
            return static_cast<double>(b.loss[side][0] + b.loss[side][1]);
        });
    }

    // Debris is the debris share of everything lost on both sides: a fraction of a whole number.
    auto lostBoth = [](const BattleSample::Battle& b, std::size_t resource) {
        return b.loss[0][resource] + b.loss[1][resource];
    };
    auto debris = [](std::int64_t lost) {
        return static_cast<double>(kDebrisShare.numerator * lost) / kDebrisShare.denominator;
    };
    st.debrisFirst = spreadOver([&](const auto& b) { return debris(lostBoth(b, 0)); });
    st.debrisSecond = spreadOver([&](const auto& b) { return debris(lostBoth(b, 1)); });
    st.debrisBoth =
        spreadOver([&](const auto& b) { return debris(lostBoth(b, 0) + lostBoth(b, 1)); });
    // Worked out from the exact fraction, so a debris of exactly n loads needs n collectors.
    // Losses below zero (negative counts) leave no debris to collect.
    auto collectorsFor = [&](const BattleSample::Battle& b) {
        const std::int64_t parts = kDebrisShare.numerator * (lostBoth(b, 0) + lostBoth(b, 1));
        return parts <= 0 ? std::int64_t{0}
                          : divideUp(parts, kDebrisShare.denominator * kCollectorCapacity);
    };
    st.collectors =
        spreadOver([&](const auto& b) { return static_cast<double>(collectorsFor(b)); });
    // The least count that suffices in at least 95 % of the battles: the value at rank
    // ceil(0.95 n), counting from 1.
    const auto rank95 = static_cast<std::ptrdiff_t>(divideUp(95 * n, 100));
    const auto at95 = values.begin() + (std::max<std::ptrdiff_t>(rank95, 1) - 1);
    std::nth_element(values.begin(), at95, values.end());
    st.collectors95 = static_cast<std::int64_t>(*at95);

    const auto& columns = sample.columns();
    st.survivors.reserve(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (std::int64_t i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = sample.survivors(i, c);
        const Spread s = spreadOf(values, false);
        st.survivors.push_back({columns[c], s.mean, s.sd, static_cast<std::int32_t>(s.min),
                                static_cast<std::int32_t>(s.max)});
    }

    std::vector<std::int64_t> attacker(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const auto& loss = sample.battle(i).loss[0];
        attacker[static_cast<std::size_t>(i)] = loss[0] + loss[1];
    }
    st.attackerLosses = histogramOf(attacker);
    st.named = nameBattles(sample);
    return st;
}

}  // namespace tavrel
