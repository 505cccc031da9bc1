// The plain round, the path that defines the battle's behaviour: speed groups in order, the
// sides taking turns, each shot's target, hit and rapid fire; and a battle's rounds with the
// checkpoints another thread watches. The parts that take the draw source as a template live in
// plain_round.h; this file instantiates them for the generator. The path of a side firing alone
// (fire_alone.cpp) gives the same results faster where it applies.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/battle.h"
#include "engine/plain_round.h"
#include "engine/round_shared.h"
#include "engine/rules.h"

namespace tavrel {

BattleResult Battle::simulate(Random& rng, const BattleControl& control) {
    return run(rng, control);
}

bool Battle::checkpoint() {
    m_nextCheck = m_shots + kCheckShots;
    if (m_onCheckpoint != nullptr)
        (*m_onCheckpoint)(m_shots);
    if (m_control->shots != nullptr)
        m_control->shots->store(m_shots, std::memory_order_relaxed);
    if (m_control->stop != nullptr && m_control->stop->load(std::memory_order_relaxed))
        m_stopped = true;
    return m_stopped;
}

bool Battle::unchangedDome(const CombatGroup& shooter, SideUnits& def) const {
    if (def.living.total() == 0)
        return false;
    // The first unit is a dome at its full shield, so its test draws every shot.
    def.frontGroup = def.nextLiving(def.frontGroup);
    const CombatGroup& dome = def.groups[def.frontGroup];
    const double full = dome.speed == kLargeDomeSpeed   ? def.largeDome.full
                        : dome.speed == kSmallDomeSpeed ? def.smallDome.full
                                                        : 0;
    const UnitState<double> cell = def.cells.at(dome.base);
    if (!(full > 0) || cell.shield != full)
        return false;
    // No rapid fire, and a hit leaves shield and hull as they were, above any explosion.
    if (shooter.rapid[static_cast<std::size_t>(dome.type)] >= 2)
        return false;
    Extended shield = 0;
    double hull = 0;
    rules::damage(shooter.attack, cell, shield, hull);
    return hull > 0 && hull >= dome.safeHull && hull == cell.hull &&
           static_cast<double>(rules::restoredShield(shield, dome)) == cell.shield;
}

std::int32_t Battle::regenShields() {
    m_sides[0].restoreShields();
    m_sides[1].restoreShields();
    const bool any1 = m_sides[0].living.total() > 0;
    const bool any2 = m_sides[1].living.total() > 0;
    if (any1 && !any2)
        return 1;
    if (any2 && !any1)
        return -1;
    return 0;
}

void Battle::startReport(std::int32_t round) {
    m_report = RoundReport{};
    m_report.round = round;
    for (std::size_t s = 0; s < 2; ++s) {
        for (const CombatGroup& g : m_sides[s].groups)
            m_report.sides[s].present[static_cast<std::size_t>(g.type)] +=
                static_cast<std::int32_t>(g.alive);
    }
}

void Battle::countKill(std::size_t f, const CombatGroup& shooter, const CombatGroup& target,
                       double hullLeft) {
    TypeRound& type = m_report.sides[f].byType[static_cast<std::size_t>(shooter.type)];
    ++type.destroyed[static_cast<std::size_t>(target.type)];
    // An explosion takes the rest of the hull.
    if (hullLeft > 0)
        type.hullDamage += hullLeft;
}

void Battle::finishReport() {
    for (std::size_t s = 0; s < 2; ++s) {
        SideRound& side = m_report.sides[s];
        std::array<std::int32_t, kTypeCount + 1> left{};
        for (const CombatGroup& g : m_sides[s].groups)
            left[static_cast<std::size_t>(g.type)] += static_cast<std::int32_t>(g.alive);
        for (std::size_t t = 1; t <= kTypeCount; ++t) {
            side.destroyed[t] = side.present[t] - left[t];
            side.lostT += std::int64_t{side.destroyed[t]} * unitStats[t].costT;
            side.lostK += std::int64_t{side.destroyed[t]} * unitStats[t].costK;
        }
    }
    m_observer->roundFought(m_report);
}

}  // namespace tavrel
