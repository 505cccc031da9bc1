#pragma once

// The battle's rounds on the plain path, as templates over the draw source: the program
// instantiates them for its generator (round.cpp), the tests for their scripted draws. Only the
// engine and its testing library include this header.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/battle.h"
#include "engine/round_shared.h"
#include "engine/rules.h"

namespace tavrel {

template <class Draws>
BattleResult Battle::run(Draws& draws, const BattleControl& control) {
    // Set up afresh. Without anything to publish or watch no shot count ever reaches the
    // next checkpoint.
    m_shots = 0;
    m_stopped = false;
    m_control = &control;
    const bool watched = control.stop != nullptr || control.shots != nullptr;
    m_nextCheck = watched ? 0 : ~std::uint64_t{0};
    m_speedGroups.clear();
    planGroups();
    buildUnits();
    BattleResult result;
    if (m_stopped) {
        // Stopped while the units were set up: no round has begun.
        result.stopped = true;
        if (control.round != nullptr)
            control.round->store(0, std::memory_order_relaxed);
        if (control.shots != nullptr)
            control.shots->store(0, std::memory_order_relaxed);
        m_control = nullptr;
        return result;
    }
    // Up to kMaxRounds rounds; only a decided battle stops early.
    for (result.rounds = 1;; ++result.rounds) {
        if (control.round != nullptr)
            control.round->store(result.rounds, std::memory_order_relaxed);
        if (watched && checkpoint())
            break;
        if (m_observer != nullptr)
            startReport(result.rounds);
        fightRound(draws);
        if (m_stopped)
            break;
        if (m_observer != nullptr)
            finishReport();
        result.outcome = static_cast<Outcome>(regenShields());
        if (result.outcome != Outcome::Draw || result.rounds >= m_lastRound)
            break;
    }
    result.stopped = m_stopped;
    if (control.shots != nullptr)
        control.shots->store(m_shots, std::memory_order_relaxed);
    m_control = nullptr;
    return result;
}

template <class Draws>
std::uint32_t Battle::chooseTarget(SideUnits& units, Draws& draws) {
    const std::uint32_t n = units.alive.size();
    if (n == 0)
        return kNoTarget;
    // Domes are tried only at the first two places of the list.
    units.frontSlot = units.alive.nextAlive(units.frontSlot, units.alive.slotCount());
    const std::uint32_t first = units.frontSlot;
    const std::size_t gi0 = units.wordGroup[first / 64];
    const CombatGroup& g0 = units.groups[gi0];
    if (g0.speed == kLargeDomeSpeed) {
        const auto r = draws.below(101);
        if (rules::domeDraws(units.cells.at(first).shield, units.largeDomeFull, r))
            return m_domePick = true, first;
    }
    if (g0.speed == kSmallDomeSpeed) {
        const auto r = draws.below(101);
        if (rules::domeDraws(units.cells.at(first).shield, units.smallDomeFull, r))
            return m_domePick = true, first;
    }
    if (n >= 2) {
        std::size_t gi1 = gi0;
        if (g0.alive < 2) {
            do {
                ++gi1;
            } while (units.groups[gi1].alive == 0);
        }
        if (units.groups[gi1].speed == kSmallDomeSpeed) {
            const auto r = draws.below(101);
            const std::uint32_t second = units.alive.select(1);
            if (rules::domeDraws(units.cells.at(second).shield, units.smallDomeFull, r))
                return m_domePick = true, second;
        }
    }
    // Otherwise any living unit, uniformly.
    m_domePick = false;
    return units.alive.select(draws.below(n));
}

template <class Draws>
bool Battle::hit(const CombatGroup& shooter, SideUnits& def, std::size_t defIndex,
                 std::uint32_t slot, Draws& draws) {
    CombatGroup& target = def.groups[def.wordGroup[slot / 64]];
    // Damage and the explosion test; a survivor keeps its new state.
    const auto explosionDraw = [&] { return draws.below(target.explodeBound); };
    const auto strike = [&](auto real) {
        using Real = decltype(real);
        auto& cell = def.cells.data<Real>()[slot];
        const auto before = cell;
        const bool destroyed = rules::strike<Real>(shooter.attack, cell, target, explosionDraw);
        // A hit that a shield takes and the shield's gain makes good changes nothing.
        if (destroyed || cell.shield != before.shield || cell.hull != before.hull)
            def.changed = true;
        return destroyed;
    };
    const bool destroyed = m_wholeValues ? strike(double{}) : strike(Extended{});
    // A destroyed unit leaves its list at once.
    if (destroyed)
        remove(def, defIndex, target, slot);
    // Rapid fire on the type hit, destroyed or not.
    const std::int32_t v = shooter.rapid[static_cast<std::size_t>(target.type)];
    if (v < 2)
        return false;
    return draws.below(static_cast<std::uint32_t>(v)) + 1 < static_cast<std::uint32_t>(v);
}

template <class Draws>
bool Battle::fireTurn(std::size_t firing, std::uint32_t cursor, const CombatGroup& shooter,
                      Draws& draws) {
    SideUnits& def = m_sides[firing ^ 1];
    for (;;) {
        if (m_shots >= m_nextCheck && checkpoint()) [[unlikely]]
            return false;
        const std::uint32_t slot = chooseTarget(def, draws);
        if (slot == kNoTarget)
            return false;
        ++m_shots;
        if constexpr (requires { draws.shot(1, std::size_t{}, std::size_t{}); }) {
            draws.shot(static_cast<int>(firing + 1), m_sides[firing].alive.rank(cursor),
                       def.alive.rank(slot));
        }
        if (m_observer != nullptr) [[unlikely]] {
            if (m_wholeValues) {
                countShot<double>(firing, shooter, def.cells.at(slot));
            } else {
                countShot<Extended>(firing, shooter, def.cells.at(slot));
            }
        }
        if (!hit(shooter, def, firing ^ 1, slot, draws))
            return true;
    }
}

template <class Draws>
bool Battle::fireRest(std::size_t firing, std::uint32_t cursor, std::uint32_t limit,
                      std::size_t groupIndex, Draws& draws) {
    SideUnits& att = m_sides[firing];
    // An observed battle counts every shot on its way, which only the plain path does.
    const bool fast = m_observer == nullptr;
    if constexpr (std::is_same_v<Draws, Random>) {
        if (fast && !m_sides[firing ^ 1].hasDomes()) {
            const int lean = m_wholeValues
                                 ? fireLean<double>(firing, cursor, limit, groupIndex, draws)
                                 : fireLean<Extended>(firing, cursor, limit, groupIndex, draws);
            if (lean >= 0)
                return lean == 1;
            return m_wholeValues ? fireAhead<double>(firing, cursor, limit, groupIndex, draws)
                                 : fireAhead<Extended>(firing, cursor, limit, groupIndex, draws);
        }
    }
    for (cursor = att.alive.nextAlive(cursor, limit); cursor < limit;
         cursor = att.alive.nextAlive(cursor + 1, limit)) {
        while (att.groups[groupIndex].end <= cursor)
            ++groupIndex;
        if (!fireTurn(firing, cursor, att.groups[groupIndex], draws))
            return false;
        if constexpr (std::is_same_v<Draws, Random>) {
            // A dome that takes every shot of this group and comes out of each unchanged leaves
            // nothing to the group's other units but their draws.
            const std::uint32_t end = std::min(att.groups[groupIndex].end, limit);
            if (fast && cursor + 1 < end &&
                unchangedDome(att.groups[groupIndex], m_sides[firing ^ 1])) {
                const SideUnits& def = m_sides[firing ^ 1];
                const std::uint32_t bound =
                    def.groups[def.wordGroup[def.frontSlot / 64]].explodeBound;
                // In pieces that end at the checkpoints, so that a watched battle still
                // answers within its usual number of shots.
                std::uint64_t shooters = att.alive.rank(end) - att.alive.rank(cursor + 1);
                while (shooters > 0) {
                    if (m_shots >= m_nextCheck && checkpoint())
                        return false;
                    const std::uint64_t piece = std::min(shooters, m_nextCheck - m_shots);
                    draws.skipPairs(101, bound, piece);
                    m_shots += piece;
                    shooters -= piece;
                }
                cursor = end - 1;
            }
        }
    }
    return true;
}

template <class Draws>
void Battle::fightRound(Draws& draws) {
    for (std::size_t sg = 0; sg < m_speedGroups.size(); ++sg) {
        if (m_speedGroups[sg].count == 0)
            continue;
        // The slot range of each side's units of this speed group, and its first group.
        std::array<std::uint32_t, 2> cursor{}, limit{};
        std::array<std::size_t, 2> group{};
        for (std::size_t s = 0; s < 2; ++s) {
            const auto& groups = m_sides[s].groups;
            std::size_t gi = 0;
            while (gi < groups.size() && groups[gi].speedIndex < sg)
                ++gi;
            group[s] = gi;
            std::size_t last = gi;
            while (last < groups.size() && groups[last].speedIndex == sg)
                ++last;
            cursor[s] = last > gi ? groups[gi].begin : 0;
            limit[s] = last > gi ? groups[last - 1].end : 0;
        }
        // The sides take turns, side 1 first, each unit firing once in list order; a unit
        // destroyed before its turn is skipped. Once a side has no unit left to fire in the
        // group, the other side's remaining units fire one after another.
        std::size_t firing = 1;
        for (;;) {
            firing ^= 1;
            cursor[0] = m_sides[0].alive.nextAlive(cursor[0], limit[0]);
            cursor[1] = m_sides[1].alive.nextAlive(cursor[1], limit[1]);
            const bool done0 = cursor[0] == limit[0];
            const bool done1 = cursor[1] == limit[1];
            if (done0 || done1) {
                if (done0 && done1)
                    break;
                const std::size_t f = done0 ? 1 : 0;
                if (!fireRest(f, cursor[f], limit[f], group[f], draws))
                    return;
                break;
            }
            SideUnits& att = m_sides[firing];
            while (att.groups[group[firing]].end <= cursor[firing])
                ++group[firing];
            if (!fireTurn(firing, cursor[firing], att.groups[group[firing]], draws))
                return;
            ++cursor[firing];
        }
    }
}

template <class Real>
void Battle::countShot(std::size_t f, const CombatGroup& shooter, const UnitState<double>& target) {
    SideRound& side = m_report.sides[f];
    ++side.shots;
    side.domeDrawn += m_domePick ? 1 : 0;
    Real shield = 0;
    double hull = 0;
    rules::damage(shooter.attack, target, shield, hull);
    side.noHullDamage += hull == target.hull ? 1 : 0;
}

}  // namespace tavrel
