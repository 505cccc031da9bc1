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

// The slot of the next shot's target on a side with domes (n living units), and its group: the
// dome tests at the side's first two places, then any living unit, uniformly. domePick tells
// whether a dome's test drew the shot.
template <class Unit, class Draws>
[[gnu::always_inline]] inline std::uint32_t targetBehindDomes(SideUnits& units, const Unit* cells,
                                                              std::uint32_t n, std::uint32_t& group,
                                                              Draws& draws, bool& domePick) {
    // Domes are tried only at the first two places of the list.
    units.frontGroup = units.nextLiving(units.frontGroup);
    const std::uint32_t gi0 = units.frontGroup;
    const CombatGroup& g0 = units.groups[gi0];
    const std::uint32_t first = g0.base;
    domePick = true;
    if (g0.speed == kLargeDomeSpeed) {
        const auto r = draws.below(101);
        if (units.largeDome.draws(cells[first].shield, r))
            return group = gi0, first;
    }
    if (g0.speed == kSmallDomeSpeed) {
        const auto r = draws.below(101);
        if (units.smallDome.draws(cells[first].shield, r))
            return group = gi0, first;
    }
    if (n >= 2) {
        const std::uint32_t gi1 = g0.alive >= 2 ? gi0 : units.nextLiving(gi0 + 1);
        const CombatGroup& g1 = units.groups[gi1];
        if (g1.speed == kSmallDomeSpeed) {
            const auto r = draws.below(101);
            const std::uint32_t second = gi1 == gi0 ? first + 1 : g1.base;
            if (units.smallDome.draws(cells[second].shield, r))
                return group = gi1, second;
        }
    }
    domePick = false;
    return units.slotOf(draws.below(n), group);
}

// The counts of a target group and its speed group after one of its units is destroyed.
[[gnu::always_inline]] inline void Battle::countLoss(std::size_t defIndex, CombatGroup& target) {
    SpeedGroup& speed = m_speedGroups[target.speedIndex];
    --speed.count;
    --(defIndex == 1 ? speed.defenders : speed.attackers);
}

}  // namespace tavrel
