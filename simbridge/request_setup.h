#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/catalogue.h"

namespace tavrel {

// Unit counts by type, index 1..23; index 0 is unused.
using ShipCounts = std::array<std::int32_t, kTypeCount + 1>;

// The largest number of units (both sides, positive counts only) that one request may put into a
// battle. At 20 bytes a unit this keeps the lists of one battle near 1 GB, which fits every machine
// the program runs on; beyond it the allocation could fail halfway or get the process killed.
inline constexpr std::int64_t kMaxRequestUnits = 50'000'000;

// The battle inputs that a simulation request carries: both sides' technology and unit counts.
struct BattleSetup {
    TechLevels tech;
    ShipCounts attackerCounts{};
    ShipCounts defenderCounts{};
};

// Units that the setup would put into the battle: the sum of the positive counts of both sides.
std::int64_t unitTotal(const BattleSetup& setup);

// The Russian message shown when a request is refused for its size; empty when it is accepted.
std::string sizeRefusal(const BattleSetup& setup);

// The Russian message shown when a request is refused for a negative unit count, naming the
// fields that hold one; empty when no count is negative. A battle has no negative units: fought,
// such a count would come out as negative losses and debris.
std::string negativeCountRefusal(const BattleSetup& setup);

// Why a request for the setup is not fought (a negative count first, then its size); empty when
// it is fought.
std::string setupRefusal(const BattleSetup& setup);

}  // namespace tavrel
