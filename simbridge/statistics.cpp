#include "simbridge/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace tavrel {

namespace {

// The standard normal quantile of 0.975: the two-sided 95 % interval.
constexpr double kZ95 = 1.959963984540054;

// Every int64 converts to long double exactly; the bounds of the spread below rest on it.
static_assert(std::numeric_limits<long double>::digits >= 64);

__extension__ typedef __int128 Int128;

// The p-th percentile of values as percentile() gives it for their sorted order, found by
// partial ordering: a full sort of every series of a large batch would cost more than the rest.
// Interpolated in extended precision from the exact gap between the two ranks, so that it never
// passes either of them.
long double selectPercentile(std::span<std::int64_t> values, double p) {
    const double rank = static_cast<double>(values.size() - 1) * p;
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(below);
    std::nth_element(values.begin(), at, values.end());
    const std::int64_t low = *at;
    const std::int64_t high =
        below + 1 < values.size() ? *std::min_element(at + 1, values.end()) : low;
    const auto gap = static_cast<long double>(static_cast<std::uint64_t>(high) -
                                              static_cast<std::uint64_t>(low));
    return static_cast<long double>(low) +
           static_cast<long double>(rank - static_cast<double>(below)) * gap;
}

// The spread of values over divisor, with or without percentiles; the call reorders values.
//
// The mean comes from an exact 128-bit sum, which no count of int64 values below 2^63 can
// overflow: a rounded sum can put the mean of equal values beside them. The squares are not
// summed exactly - the square of one deviation of int64 values reaches 2^128 - but as
// deviations from that mean in extended precision, with the correcting term of the two-pass
// algorithm for the mean's own rounding: equal values deviate by exactly 0, and any others give
// the deviation to about n times the precision of a long double.
Spread spreadWith(std::span<std::int64_t> values, std::int64_t divisor, bool percentiles) {
    Spread s;
    if (values.empty())
        return s;
    Int128 sum = 0;
    std::int64_t least = values[0], most = values[0];
    for (const std::int64_t v : values) {
        sum += v;
        least = std::min(least, v);
        most = std::max(most, v);
    }
    const auto n = static_cast<std::int64_t>(values.size());
    Int128 whole = sum / n, rest = sum % n;
    if (rest < 0) {
        whole -= 1;
        rest += n;
    }
    // The exact mean is whole + rest / n with least <= whole <= most and 0 <= rest / n < 1, and
    // whole is most only where rest is 0. Every rounding below is monotonic and leaves least and
    // most as they are, so the mean comes out between them; dividing by divisor and rounding to
    // double then do the same to all three.
    const long double mean =
        static_cast<long double>(static_cast<std::int64_t>(whole)) +
        static_cast<long double>(static_cast<std::int64_t>(rest)) / static_cast<long double>(n);
    long double squares = 0, deviations = 0;
    for (const std::int64_t v : values) {
        const long double d = static_cast<long double>(v) - mean;
        squares += d * d;
        deviations += d;
    }
    const long double spread =
        std::max(0.0L, squares - deviations * deviations / static_cast<long double>(n));
    const auto scaled = [divisor](long double v) {
        return static_cast<double>(v / static_cast<long double>(divisor));
    };
    s.mean = scaled(mean);
    s.sd = n > 1 ? scaled(std::sqrt(spread / static_cast<long double>(n - 1))) : 0.0;
    s.min = scaled(static_cast<long double>(least));
    s.max = scaled(static_cast<long double>(most));
    if (percentiles) {
        s.p5 = scaled(selectPercentile(values, 0.05));
        s.p50 = scaled(selectPercentile(values, 0.50));
        s.p95 = scaled(selectPercentile(values, 0.95));
    }
    return s;
}

// Integer division rounding up, for a non-negative numerator and a positive divisor.
std::int64_t divideUp(std::int64_t value, std::int64_t divisor) {
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

// The greatest common divisor of values: a step that every one of them lies on.
std::int64_t commonStep(std::span<const std::int64_t> values) {
    std::uint64_t common = 0;
    for (const std::int64_t v : values) {
        const std::uint64_t size =
            v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        if (common == 0 || size % common != 0)
            common = std::gcd(common, size);
    }
    return static_cast<std::int64_t>(common);
}

// The different values among values, in order, where there are no more than kLossBins of
// them; none where there are more.
std::vector<std::int64_t> fewValues(std::span<const std::int64_t> values) {
    std::array<std::int64_t, kLossBins> seen{};
    std::size_t count = 0;
    for (const std::int64_t v : values) {
        const auto end = seen.begin() + static_cast<std::ptrdiff_t>(count);
        if (std::find(seen.begin(), end, v) != end)
            continue;
        if (count == seen.size())
            return {};
        seen[count++] = v;
    }
    std::vector<std::int64_t> few(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(count));
    std::sort(few.begin(), few.end());
    return few;
}

// Counts values, more than kLossBins different ones, from least to most into bins of a whole
// number of steps, as few steps each as keeps them to kLossBins. False, and h of no use, where a
// value lies off the multiples of step.
bool binOnSteps(std::span<const std::int64_t> values, std::int64_t least, std::int64_t most,
                std::int64_t step, Histogram& h) {
    if (least % step != 0)
        return false;
    // Offsets from the least in unsigned arithmetic, which holds the gap of any two int64 values.
    const auto offset = [least](std::int64_t v) {
        return static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(least);
    };
    const auto unit = static_cast<std::uint64_t>(step);
    const std::uint64_t last = offset(most) / unit;  // the most's step, counting from 0
    const std::uint64_t perBin = last / kLossBins + 1;
    h.from = least;
    h.step = step;
    h.width = static_cast<std::int64_t>(perBin * unit);
    h.counts.assign(static_cast<std::size_t>(last / perBin + 1), 0);
    for (const std::int64_t v : values) {
        const std::uint64_t at = offset(v) / unit;
        if (at * unit != offset(v))
            return false;
        ++h.counts[static_cast<std::size_t>(at / perBin)];
    }
    return true;
}

}  // namespace

BattleSample::BattleSample(const BattleSetup& setup, std::int64_t battles) : m_setup(setup) {
    if (battles < 1)
        throw std::invalid_argument("a sample holds at least one battle");
    for (int side = 1; side <= 2; ++side) {
        const ShipCounts& ships = side == 1 ? setup.attackerCounts : setup.defenderCounts;
        for (int t = 1; t <= kTypeCount; ++t)
            if (ships[t] > 0)
                m_columns.push_back({side, t});
    }
    m_battles.resize(static_cast<std::size_t>(battles));
    m_survivors.resize(static_cast<std::size_t>(battles) * m_columns.size());
}

void BattleSample::grow(std::int64_t battles) {
    if (battles < size())
        throw std::invalid_argument("a sample does not shrink");
    m_battles.resize(static_cast<std::size_t>(battles));
    m_survivors.resize(static_cast<std::size_t>(battles) * m_columns.size());
}

void BattleSample::record(std::int64_t battle, std::int32_t rounds, std::int32_t outcome,
                          const ShipCounts& left1, const ShipCounts& left2) {
    Battle& b = m_battles.at(static_cast<std::size_t>(battle));
    b.rounds = static_cast<std::int8_t>(rounds);
    b.outcome = static_cast<std::int8_t>(outcome > 0 ? 1 : outcome < 0 ? -1 : 0);
    for (int side = 1; side <= 2; ++side) {
        const ShipCounts& ships = side == 1 ? m_setup.attackerCounts : m_setup.defenderCounts;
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

std::int64_t BattleSample::lossStep(int side) const {
    const ShipCounts& ships = side == 1 ? m_setup.attackerCounts : m_setup.defenderCounts;
    std::int64_t step = 0;
    for (int t = 1; t <= kTypeCount; ++t)
        if (ships[t] != 0)
            step = std::gcd(step, std::int64_t{unitStats[t].costT} + unitStats[t].costK);
    return std::max<std::int64_t>(step, 1);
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

Spread spreadOf(std::span<std::int64_t> values, std::int64_t divisor) {
    if (values.empty() || divisor < 1)
        throw std::invalid_argument("a spread needs at least one value and a positive divisor");
    return spreadWith(values, divisor, true);
}

Histogram histogramOf(std::span<const std::int64_t> values, std::int64_t step) {
    if (values.empty() || step < 1)
        throw std::invalid_argument("a histogram needs at least one value and a positive step");
    Histogram h;
    std::vector<std::int64_t> few = fewValues(values);
    if (!few.empty()) {
        // A value off the step (which no recorded battle's loss is) narrows the step to one that
        // every value lies on, rather than leave a bin's edge off it.
        if (std::any_of(few.begin(), few.end(), [step](std::int64_t v) { return v % step != 0; }))
            step = std::gcd(step, commonStep(few));
        h.from = few.front();
        h.width = step;
        h.step = step;
        h.counts.assign(few.size(), 0);
        for (const std::int64_t v : values)
            ++h.counts[static_cast<std::size_t>(std::lower_bound(few.begin(), few.end(), v) -
                                                few.begin())];
        h.values = std::move(few);
        return h;
    }
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    if (!binOnSteps(values, *least, *most, step, h))
        binOnSteps(values, *least, *most, std::gcd(step, commonStep(values)), h);
    return h;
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

    std::vector<std::int64_t> values(static_cast<std::size_t>(n));
    auto spreadOver = [&](auto valueOf, std::int64_t divisor = 1) {
        for (std::int64_t i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = valueOf(sample.battle(i));
        return spreadWith(values, divisor, true);
    };
    for (std::size_t side = 0; side < 2; ++side) {
        LossSpreads& l = st.losses[side];
        l.first = spreadOver([side](const auto& b) { return b.loss[side][0]; });
        l.second = spreadOver([side](const auto& b) { return b.loss[side][1]; });
        l.both = spreadOver([side](const auto& b) { return b.loss[side][0] + b.loss[side][1]; });
    }

    // Debris is the debris share of everything lost on both sides: a fraction of a whole number,
    // kept as its numerator until the spread divides.
    auto lostBoth = [](const BattleSample::Battle& b, std::size_t resource) {
        return b.loss[0][resource] + b.loss[1][resource];
    };
    auto debris = [&](auto lost) {
        return spreadOver([lost](const auto& b) { return kDebrisShare.numerator * lost(b); },
                          kDebrisShare.denominator);
    };
    st.debrisFirst = debris([&](const auto& b) { return lostBoth(b, 0); });
    st.debrisSecond = debris([&](const auto& b) { return lostBoth(b, 1); });
    st.debrisBoth = debris([&](const auto& b) { return lostBoth(b, 0) + lostBoth(b, 1); });
    // Worked out from the exact fraction, so a debris of exactly n loads needs n collectors.
    // Losses below zero (negative counts) leave no debris to collect.
    auto collectorsFor = [&](const BattleSample::Battle& b) {
        const std::int64_t parts = kDebrisShare.numerator * (lostBoth(b, 0) + lostBoth(b, 1));
        return parts <= 0 ? std::int64_t{0}
                          : divideUp(parts, kDebrisShare.denominator * kCollectorCapacity);
    };
    st.collectors = spreadOver(collectorsFor);
    // The least count that suffices in at least 95 % of the battles: the value at rank
    // ceil(0.95 n), counting from 1.
    const auto rank95 = static_cast<std::ptrdiff_t>(divideUp(95 * n, 100));
    const auto at95 = values.begin() + (std::max<std::ptrdiff_t>(rank95, 1) - 1);
    std::nth_element(values.begin(), at95, values.end());
    st.collectors95 = *at95;

    const auto& columns = sample.columns();
    st.survivors.reserve(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (std::int64_t i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = sample.survivors(i, c);
        const Spread s = spreadWith(values, 1, false);
        st.survivors.push_back({columns[c], s.mean, s.sd, static_cast<std::int32_t>(s.min),
                                static_cast<std::int32_t>(s.max)});
    }

    std::vector<std::int64_t> attacker(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const auto& loss = sample.battle(i).loss[0];
        attacker[static_cast<std::size_t>(i)] = loss[0] + loss[1];
    }
    st.attackerLosses = histogramOf(attacker, sample.lossStep(1));
    st.named = nameBattles(sample);
    return st;
}

}  // namespace tavrel
