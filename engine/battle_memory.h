#pragma once

// What one battle holds in memory, for those who decide how many battles are fought at once.

#include <cstdint>

#include "engine/units.h"

namespace tavrel {

// The part of a battle that does not grow with its units: its combat and speed groups, their
// per-type values and the generator's buffer, a few tens of kilobytes, rounded up.
inline constexpr std::int64_t kBattleFixedBytes = std::int64_t{1} << 20;

// The bytes that a battle of `units` units (both sides together) holds while it is fought, at
// most: each unit's shield and hull in the wider of the two cell kinds (a battle keeps floats only
// when its values allow it, see UnitOf), in one slot a unit, and kBattleFixedBytes. The living
// are counted by group, in the groups themselves.
constexpr std::int64_t battleBytes(std::int64_t units) {
    constexpr auto kCellBytes = static_cast<std::int64_t>(sizeof(UnitState<double>));
    return units * kCellBytes + kBattleFixedBytes;
}

}  // namespace tavrel
