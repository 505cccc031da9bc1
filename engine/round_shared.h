#pragma once

// What the plain round and the look-ahead paths share: taking a destroyed unit off its lists.

#include <cstdint>

#include "engine/battle.h"

namespace tavrel {

// chooseTarget's answer when the other side has no unit left.
inline constexpr std::uint32_t kNoTarget = ~std::uint32_t{0};

// The counts of a target group and its speed group after one of its units is destroyed.
[[gnu::always_inline]] inline void Battle::countLoss(std::size_t defIndex, CombatGroup& target) {
    --target.alive;
    SpeedGroup& speed = m_speedGroups[target.speedIndex];
    --speed.count;
    --(defIndex == 1 ? speed.defenders : speed.attackers);
}

[[gnu::always_inline]] inline void Battle::remove(SideUnits& def, std::size_t defIndex,
                                                  CombatGroup& target, std::uint32_t slot) {
    def.alive.erase(slot);
    countLoss(defIndex, target);
}

}  // namespace tavrel
