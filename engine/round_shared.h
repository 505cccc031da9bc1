#pragma once

// What the plain round and the look-ahead paths share: taking a destroyed unit off its lists.

#include <cstdint>

#include "engine/battle.h"

namespace tavrel {

// chooseTarget's answer when the other side has no unit left.
inline constexpr std::uint32_t kNoTarget = ~std::uint32_t{0};

[[gnu::always_inline]] inline void Battle::remove(SideUnits& def, std::size_t defIndex,
                                                  CombatGroup& target, std::uint32_t slot) {
    def.alive.erase(slot);
    --target.alive;
    TSpeed& speed = m_speedList[target.speedIndex];
    --speed.count;
    --(defIndex == 1 ? speed.count2 : speed.count1);
}

}  // namespace tavrel
