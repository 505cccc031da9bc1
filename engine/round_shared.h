#pragma once

// What the plain round and the fast path share: taking a destroyed unit off its group and its
// side's counts.

#include <algorithm>
#include <cstdint>

#include "engine/battle.h"

namespace tavrel {

// chooseTarget's answer when the other side has no unit left.
inline constexpr std::uint32_t kNoTarget = ~std::uint32_t{0};

// The unit in a slot of group g leaves the group's living units, which stay packed at the
// group's front, those that fired in this round first: the group's last unit that fired takes
// a fired unit's slot, and its last unit the slot left free. A dome group keeps its order.
template <class Unit>
[[gnu::always_inline]] inline void vacate(Unit* cells, CombatGroup& g, std::uint32_t slot) {
    Unit* const units = cells + g.base;
    const std::uint32_t i = slot - g.base;
    const std::uint32_t last = g.alive - 1;
    if (g.keepsOrder) [[unlikely]] {
        std::copy(units + i + 1, units + g.alive, units + i);
        if (i < g.fired)
            --g.fired;
    } else if (i < g.fired) {
        units[i] = units[g.fired - 1];
        units[g.fired - 1] = units[last];
        --g.fired;
    } else {
        units[i] = units[last];
    }
    g.alive = last;
}

// The counts of a target group and its speed group after one of its units is destroyed.
[[gnu::always_inline]] inline void Battle::countLoss(std::size_t defIndex, CombatGroup& target) {
    SpeedGroup& speed = m_speedGroups[target.speedIndex];
    --speed.count;
    --(defIndex == 1 ? speed.defenders : speed.attackers);
}

}  // namespace tavrel
