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
    if (builtFor()) {
        // The same battle again: the groups and their values stand, the units start afresh.
        if (!freshUnits())
            abandonSetUp();
    } else {
        planGroups();
        buildUnits();
    }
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

// One round on the plain path: the speed groups in order, the sides taking turns within each.
// Draws is the tests' draw source, or the generator's cursor; Real the precision of the shots.
template <class Real, class Draws, bool Observed>
class PlainRound {
  public:
    PlainRound(Battle& battle, Draws& draws) : m_battle(battle), m_draws(draws) {
        for (std::size_t s = 0; s < 2; ++s)
            m_cells[s] = battle.m_sides[s].cells.template data<Real>();
    }

    void fight();

  private:
    static constexpr bool kGenerator = std::is_same_v<Draws, Random::Cursor>;

    // The turns of the next unit of the group `group` of side F: a shot, and more while rapid
    // fire allows. False when the other side has no unit left, which ends the round.
    template <std::size_t F>
    bool turn(std::uint32_t group);
    // The remaining turns of a speed group once only side F has units left to fire in it, those
    // of its groups `group` .. `end` - 1; false when the round ends.
    template <std::size_t F>
    bool rest(std::uint32_t group, std::uint32_t end);
    // The slot of the next shot's target on a side, and its group; kNoTarget when the side is
    // empty.
    std::uint32_t target(SideUnits& units, const UnitOf<Real>* cells, std::uint32_t& group,
                         bool& domePick);
    // One hit of side F's shooter on the unit in a slot of a group of the other side; true when
    // the shooter fires again. An observed battle counts it: domePick, a dome's test drew the
    // target; repeat, a rapid-fire repeat.
    template <std::size_t F>
    bool hit(const CombatGroup& shooter, std::uint32_t group, std::uint32_t slot, bool domePick,
             bool repeat);

    // Draws the next shot's target ahead, on the guess that the other side fires it from the
    // word after this shot's explosion draw and rapid-fire draw (if it earns one), while this
    // shot's hit on group `group` of the other side is worked out: that hit cannot change the
    // side the next shot aims at. A side behind domes, or a word that a draw could reject, makes
    // no guess.
    template <std::size_t F>
    [[gnu::always_inline]] void guessNext(const CombatGroup& shooter, std::uint32_t group) {
        const SideUnits& own = m_battle.m_sides[F];
        const std::uint32_t n = own.living.total();
        if (n == 0 || own.domeGroups)
            return;
        const std::uint32_t skip = shooter.rapidOn[group] >= 2 ? 2 : 1;
        const std::uint64_t m = static_cast<std::uint64_t>(m_draws.peek(skip)) * n;
        if (static_cast<std::uint32_t>(m) < n) [[unlikely]]
            return;
        m_ahead.slot = own.slotOf(static_cast<std::uint32_t>(m >> 32), m_ahead.group);
        m_ahead.position = m_draws.position() + skip;
        m_ahead.side = F;
    }

    static constexpr std::uint64_t kNoGuess = ~std::uint64_t{0};
    struct Ahead {
        std::uint64_t position = kNoGuess;  // the word the guess drew from
        std::uint32_t slot = 0, group = 0;
        std::size_t side = 0;  // the side the guess aims at
    };

    Battle& m_battle;
    Draws& m_draws;
    std::array<UnitOf<Real>*, 2> m_cells{};
    Ahead m_ahead;
};

template <class Real, class Draws, bool Observed>
[[gnu::always_inline]] inline std::uint32_t PlainRound<Real, Draws, Observed>::target(
    SideUnits& units, const UnitOf<Real>* cells, std::uint32_t& group, bool& domePick) {
    const std::uint32_t n = units.living.total();
    if (n == 0)
        return kNoTarget;
    if (units.domeGroups) [[unlikely]]
        return targetBehindDomes(units, cells, n, group, m_draws, domePick);
    // Otherwise any living unit, uniformly.
    domePick = false;
    return units.slotOf(m_draws.below(n), group);
}

template <class Real, class Draws, bool Observed>
template <std::size_t F>
[[gnu::always_inline]] inline bool PlainRound<Real, Draws, Observed>::hit(
    const CombatGroup& shooter, std::uint32_t group, std::uint32_t slot, bool domePick,
    bool repeat) {
    SideUnits& def = m_battle.m_sides[F ^ 1];
    CombatGroup& target = def.groups[group];
    [[maybe_unused]] double hullLeft = 0;
    if constexpr (Observed)
        hullLeft = m_battle.countShot<Real>(F, shooter, def.cells.at(slot), domePick, repeat);
    // Damage and the explosion test; a survivor keeps its new state, a destroyed unit leaves its
    // list at once.
    UnitOf<Real>* const cells = m_cells[F ^ 1];
    const auto explosionDraw = [&] { return m_draws.below(target.explodeBound); };
    if (rules::strike<Real>(shooter.attack, cells[slot], target, explosionDraw)) {
        if constexpr (Observed)
            m_battle.countKill(F, shooter, target, hullLeft);
        vacate(cells, target, slot);
        def.living.drop(group);
        m_battle.countLoss(F ^ 1, target);
    }
    // Where both sides take turns, hardly a shot leaves its target as it was.
    def.changed = true;
    // Rapid fire on the type hit, destroyed or not.
    const std::uint32_t v = shooter.rapidOn[group];
    return v >= 2 && m_draws.below(v) + 1 < v;
}

template <class Real, class Draws, bool Observed>
template <std::size_t F>
[[gnu::always_inline]] inline bool PlainRound<Real, Draws, Observed>::turn(std::uint32_t group) {
    Battle& b = m_battle;
    SideUnits& att = b.m_sides[F];
    SideUnits& def = b.m_sides[F ^ 1];
    const CombatGroup& shooter = att.groups[group];
    for (bool repeat = false;; repeat = true) {
        if (b.m_shots >= b.m_nextCheck && b.checkpoint()) [[unlikely]]
            return false;
        std::uint32_t targetGroup = 0;
        bool domePick = false;
        std::uint32_t slot = 0;
        if constexpr (kGenerator && !Observed) {
            // The target drawn ahead by the shot before, when its guess at this draw's word
            // came true: nothing has touched this side since.
            if (m_ahead.position == m_draws.position() && m_ahead.side == (F ^ 1)) {
                m_draws.takePeeked();
                slot = m_ahead.slot;
                targetGroup = m_ahead.group;
            } else {
                slot = target(def, m_cells[F ^ 1], targetGroup, domePick);
            }
            m_ahead.position = kNoGuess;
            if (slot == kNoTarget)
                return false;
            guessNext<F>(shooter, targetGroup);
        } else {
            slot = target(def, m_cells[F ^ 1], targetGroup, domePick);
            if (slot == kNoTarget)
                return false;
        }
        ++b.m_shots;
        if constexpr (requires { m_draws.shot(1, std::size_t{}, std::size_t{}); }) {
            // The shooter stands first among its group's units still to fire.
            m_draws.shot(static_cast<int>(F + 1), att.living.before(group) + shooter.fired,
                         def.living.before(targetGroup) + (slot - def.groups[targetGroup].base));
        }
        if (!hit<F>(shooter, targetGroup, slot, domePick, repeat))
            return true;
    }
}

template <class Real, class Draws, bool Observed>
template <std::size_t F>
[[gnu::always_inline]] inline bool PlainRound<Real, Draws, Observed>::rest(std::uint32_t group,
                                                                           std::uint32_t end) {
    Battle& b = m_battle;
    if constexpr (kGenerator && !Observed) {
        m_ahead.position = kNoGuess;
        const bool more = b.template fireAlone<Real>(F, group, end, m_draws.pause());
        m_draws.resume();
        return more;
    }
    SideUnits& att = b.m_sides[F];
    for (; group < end; ++group) {
        CombatGroup& shooters = att.groups[group];
        while (shooters.fired < shooters.alive) {
            if (!turn<F>(group))
                return false;
            ++shooters.fired;
        }
    }
    return true;
}

// Inlined into fightRound, as rest() is into it, so that the cursor, a local there, is reached
// directly rather than through the round's reference to it, and stays in registers across the
// draws of both sides' turns.
template <class Real, class Draws, bool Observed>
[[gnu::always_inline]] inline void PlainRound<Real, Draws, Observed>::fight() {
    Battle& b = m_battle;
    for (SideUnits& sd : b.m_sides) {
        for (CombatGroup& g : sd.groups)
            g.fired = 0;
    }
    CombatGroup* const groups0 = b.m_sides[0].groups.data();
    CombatGroup* const groups1 = b.m_sides[1].groups.data();
    for (std::size_t sg = 0; sg < b.m_speedGroups.size(); ++sg) {
        if (b.m_speedGroups[sg].count == 0)
            continue;
        // Each side's groups of this speed group; the next shooter of a side is the first unit
        // still to fire in the first group that has one.
        std::uint32_t g0 = b.m_groupsBySpeed[0][sg][0], g1 = b.m_groupsBySpeed[1][sg][0];
        const std::uint32_t end0 = b.m_groupsBySpeed[0][sg][1], end1 = b.m_groupsBySpeed[1][sg][1];
        const auto more = [](const CombatGroup* groups, std::uint32_t& g, std::uint32_t end) {
            while (g < end && groups[g].fired >= groups[g].alive)
                ++g;
            return g < end;
        };
        // The sides take turns, side 1 first, each unit firing once; a unit destroyed before its
        // turn does not fire. Once a side has no unit left to fire in the group, the other
        // side's remaining units fire one after another. Each side is asked for its next
        // shooter at its own turn only: a turn taken alone, before the side that has none left
        // is found out, is the first of those that follow, and a destroyed unit leaves its
        // group alike either way, the group's last unit taking its slot (its side has fired
        // all of the group, or none of it).
        for (;;) {
            if (!more(groups0, g0, end0)) {
                if (more(groups1, g1, end1) && !rest<1>(g1, end1))
                    return;
                break;
            }
            if (!turn<0>(g0))
                return;
            ++groups0[g0].fired;
            if (!more(groups1, g1, end1)) {
                if (more(groups0, g0, end0) && !rest<0>(g0, end0))
                    return;
                break;
            }
            if (!turn<1>(g1))
                return;
            ++groups1[g1].fired;
        }
    }
}

template <class Draws>
void Battle::fightRound(Draws& draws) {
    // The generator's position in registers rather than memory; an observed battle counts every
    // shot on its way, which only the plain path does.
    const auto fight = [&](auto& source) {
        using Source = std::remove_reference_t<decltype(source)>;
        if (m_observer != nullptr) {
            if (m_doubleExact) {
                PlainRound<double, Source, true>(*this, source).fight();
            } else {
                PlainRound<Extended, Source, true>(*this, source).fight();
            }
        } else if (m_doubleExact) {
            PlainRound<double, Source, false>(*this, source).fight();
        } else {
            PlainRound<Extended, Source, false>(*this, source).fight();
        }
    };
    if constexpr (std::is_same_v<Draws, Random>) {
        Random::Cursor cursor(draws);
        fight(cursor);
    } else {
        fight(draws);
    }
}

template <class Real>
double Battle::countShot(std::size_t f, const CombatGroup& shooter, const UnitState<double>& target,
                         bool domePick, bool repeat) {
    SideRound& side = m_report.sides[f];
    TypeRound& type = side.byType[static_cast<std::size_t>(shooter.type)];
    Real shield = 0;
    double hull = 0;
    rules::damage(shooter.attack, target, shield, hull);
    const std::uint64_t untouched = hull == target.hull ? 1 : 0;
    ++side.shots;
    side.domeDrawn += domePick ? 1 : 0;
    side.noHullDamage += untouched;
    ++type.shots;
    type.repeats += repeat ? 1 : 0;
    type.domeDrawn += domePick ? 1 : 0;
    type.noHullDamage += untouched;
    type.shieldDamage += target.shield - static_cast<double>(shield);
    type.hullDamage += target.hull - std::max(hull, 0.0);
    return hull;
}

}  // namespace tavrel
