/*
 * Fights one set-up many times with a single key changed each time. The values, the set-ups and
 * the fought points share one order, so an index means the same in each; after a stop the points
 * are merely fewer than the values.
 */
#include "analysis/sweep.h"

#include <algorithm>
#include <limits>

namespace tavrel {

std::vector<BattleSetup> sweepSetups(const BattleSetup& base, const KeyRange& range) {
    std::vector<BattleSetup> setups;
    for (const std::int32_t value : range.values()) {
        BattleSetup setup = base;
        setKeyValue(setup, range.key, value);
        setups.push_back(setup);
    }
    return setups;
}

Sweep fightSweep(const BattleSetup& base, const KeyRange& range, const PointSettings& settings,
                 PointsControl* control) {
    Sweep sweep;
    sweep.range = range;
    sweep.seed = settings.seed;
    sweep.values = range.values();
    FoughtPoints fought = fightPoints(sweepSetups(base, range), settings, control);
    sweep.points = std::move(fought.points);
    sweep.stopped = fought.stopped;
    return sweep;
}

KeyRange defaultSweepRange(const BattleSetup& base, const SetupKey& key) {
    const std::int64_t value = keyValue(base, key);
    constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
    if (key.level) {
        const std::int64_t from = std::max<std::int64_t>(0, value - 5);
        return {key, static_cast<std::int32_t>(from),
                static_cast<std::int32_t>(std::min(top, std::max<std::int64_t>(value, 0) + 5)), 1};
    }
    // Doubled in 64 bits and then capped. The step is rounded up, which keeps the sweep to 21
    // points at most: a count of 50 gives 0 to 100 by 5, a count of 7 gives 0 to 14 by 1.
    const std::int64_t to = value > 0 ? std::min(top, 2 * value) : 20;
    const std::int64_t step = std::max<std::int64_t>(1, (to + 19) / 20);
    return {key, 0, static_cast<std::int32_t>(to), static_cast<std::int32_t>(step)};
}

}  // namespace tavrel
