#pragma once

// Fighting to a precision instead of to a count: battles come in blocks, and after each whole
// block the rule below decides whether the outcome shares are known closely enough. The blocks'
// sizes depend on the battles fought only, never on the threads, so the count and every figure
// are those of the seed whatever the threads.

#include <array>
#include <cstdint>

#include "simbridge/figures.h"

namespace tavrel {

// The precision that may be asked for, in percentage points of a share's 95 % half-width.
inline constexpr double kLeastHalfWidth = 0.1;
inline constexpr double kMostHalfWidth = 10;
inline constexpr double kDefaultHalfWidth = 1;
// The battles a request to a precision fights at most, unless it says otherwise.
inline constexpr std::int64_t kDefaultMostBattles = 1'000'000;
// Battles of a block while the battles fought are few; see nextBlock().
inline constexpr std::int64_t kPrecisionBlock = 100;

// Fight until every outcome share's 95 % Wilson half-width is at most halfWidth percentage
// points, or until mostBattles are fought.
struct PrecisionGoal {
    double halfWidth = kDefaultHalfWidth;
    std::int64_t mostBattles = kDefaultMostBattles;
    std::int64_t block = kPrecisionBlock;
};

// How precisely the battles fought tell the outcome shares.
struct PrecisionReached {
    double goal = 0;           // the half-width asked for, in percentage points
    std::int64_t most = 0;     // the most battles asked for
    std::int64_t battles = 0;  // the battles fought
    // Half the width of the 95 % Wilson interval of the attacker's wins, the defender's wins and
    // the draws, in percentage points.
    std::array<double, 3> halfWidths{};
    // Every half-width is within the goal.
    bool reached = false;
    // The battles stopped at the goal's most without reaching it.
    bool mostReached = false;
};

// The precision of the tally's battles (at least one) against the goal.
PrecisionReached precisionOf(const Tally& tally, const PrecisionGoal& goal);

// The battles of the next block after those of the tally, or 0 when the fighting is over: the
// goal is reached or its most battles are fought. While fewer than ten blocks of goal.block are
// fought a block is goal.block battles; after that a tenth of those fought rounded down to whole
// blocks, so that a long run decides often enough to stop within a tenth of the battles it needs
// and seldom enough that the blocks stay large. The last block ends at the most.
std::int64_t nextBlock(const Tally& tally, const PrecisionGoal& goal);

// Whether the goal is one fightRequest() takes: a half-width from kLeastHalfWidth to
// kMostHalfWidth, at least one battle at most, and blocks of at least one battle.
bool validGoal(const PrecisionGoal& goal);

}  // namespace tavrel
