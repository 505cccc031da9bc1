#pragma once

// "How many do I need?": one key of the set-up varied over a range, each value fought as a
// request of its own.

#include <cstdint>
#include <vector>

#include "analysis/points.h"

namespace tavrel {

struct Sweep {
    KeyRange range;
    std::uint64_t seed = 0;             // the points' seeds come from it
    std::vector<std::int32_t> values;   // range.values()
    std::vector<FoughtRequest> points;  // values[i]'s, each with its set-up and seed
    bool stopped = false;               // points holds only those fought before the stop
};

// The set-ups of the sweep: base with range.key set to each of range's values.
std::vector<BattleSetup> sweepSetups(const BattleSetup& base, const KeyRange& range);

// Fights every point of the sweep (fightPoints).
Sweep fightSweep(const BattleSetup& base, const KeyRange& range, const PointSettings& settings,
                 PointsControl* control = nullptr);

// A range that brackets the key's value in base, for a start: a level from 5 below it (not below
// 0) to 5 above in steps of 1; a count from 0 to twice it (to 20 for a count of 0 or less) in
// about 20 steps.
KeyRange defaultSweepRange(const BattleSetup& base, const SetupKey& key);

}  // namespace tavrel
