/*
 * Judges from a tally alone, with no state kept between calls, whether the outcome shares are
 * known closely enough, and sizes the next block accordingly.
 */
#include "simbridge/precision.h"

#include <algorithm>

#include "simbridge/statistics.h"

namespace tavrel {

PrecisionReached precisionOf(const Tally& tally, const PrecisionGoal& goal) {
    PrecisionReached p;
    p.goal = goal.halfWidth;
    p.most = goal.mostBattles;
    p.battles = tally.runs;
    const std::array<std::int64_t, 3> counts{tally.attackerWins, tally.defenderWins, tally.draws};
    p.reached = true;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const Share share = wilsonShare(counts[i], tally.runs);
        p.halfWidths[i] = (share.high - share.low) / 2;
        // One share that is too wide fails the whole goal.
        p.reached = p.reached && p.halfWidths[i] <= goal.halfWidth;
    }
    p.mostReached = !p.reached && tally.runs >= goal.mostBattles;
    return p;
}

std::int64_t nextBlock(const Tally& tally, const PrecisionGoal& goal) {
    const std::int64_t done = tally.runs;
    if (done >= goal.mostBattles)
        return 0;
    // precisionOf needs at least one battle, so an empty tally skips it.
    if (done > 0 && precisionOf(tally, goal).reached)
        return 0;
    // Integer division rounds down to whole blocks: with blocks of 100, 2500 battles give 250,
    // then 2, then 200; below 1000 the result is 0 and goal.block applies.
    const std::int64_t size = std::max(goal.block, done / 10 / goal.block * goal.block);
    return std::min(size, goal.mostBattles - done);
}

bool validGoal(const PrecisionGoal& goal) {
    return goal.halfWidth >= kLeastHalfWidth && goal.halfWidth <= kMostHalfWidth &&
           goal.mostBattles >= 1 && goal.block >= 1;
}

}  // namespace tavrel
