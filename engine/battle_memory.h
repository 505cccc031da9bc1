#pragma once

// What one battle holds in memory, for those who decide how many battles are fought at once.

#include <cstdint>

#include "engine/catalogue.h"
#include "engine/units.h"

namespace tavrel {

// The part of a battle that does not grow with its units: its combat and speed groups and the
// generator's look-ahead, a few hundred kilobytes, rounded up.
inline constexpr std::int64_t kBattleFixedBytes = std::int64_t{1} << 20;

// The bytes that a battle of `units` units (both sides together) holds while it is fought, at
// most: each unit's shield and hull in the wider of the two cell kinds (a battle keeps floats only
// when its values allow it, see UnitOf), a quarter of a byte a unit for the bookkeeping of the
// living, the slots that start each combat group on a fresh 64-slot word, and kBattleFixedBytes.
constexpr std::int64_t battleBytes(std::int64_t units) {
    constexpr auto kCellBytes = static_cast<std::int64_t>(sizeof(UnitState<double>));
    constexpr std::int64_t kGroupPadding = 2 * kTypeCount * 63;
    const std::int64_t slots = units + kGroupPadding;
    return slots * kCellBytes + slots / 4 + kBattleFixedBytes;
}

}  // namespace tavrel
