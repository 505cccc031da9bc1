// One side firing alone for the rest of a speed group: every shot draws a target among the other
// side's living units (after the domes' tests, where there are domes), hits it, and may earn
// another shot; which unit of a shooter group fires matters to nothing, so each group's shots
// are fired in one loop. A group whose every shot a dome at its full shield takes without a
// change makes only its draws.
//
// On a target side whose units outgrow the caches, the units of the coming targets are fetched
// while the shots before them are fought: the generator's next words name
// them, read as target draws below the living count as it stands (the real draws then come out
// the same or a place or two lower), whether or not a word turns out to be a target draw.

#include <unistd.h>
#include <algorithm>
#include <array>

#include "engine/battle.h"
#include "engine/round_shared.h"
#include "engine/rules.h"

namespace tavrel {

std::uint32_t Battle::prefetchFromSlots() {
    // The processor's own cache, as the system reports it, else a common size. Fetching early
    // costs about 2 ns a shot while the units stay in the caches (A without domes at 40 000 to
    // 400 000 units, AMD EPYC with 512 KB of its own and a shared 32 MB) and saves a fifth of a
    // shot's time once they have left them (13 million units, 100 MB); at 8 MB it changes
    // nothing. So it starts where the units, as floats of 8 bytes, take eight times the
    // processor's own cache: the shared cache that follows is commonly 8 to 64 times as large,
    // and its size as reported is less to be trusted (a virtual machine reports 256 MB here).
    static const std::uint32_t slots = [] {
        long bytes = -1;
#if defined(_SC_LEVEL2_CACHE_SIZE)
        bytes = sysconf(_SC_LEVEL2_CACHE_SIZE);
#endif
        if (bytes <= 0)
            bytes = 512 * 1024;
        constexpr long kTimesTheCache = 8, kBytesPerUnit = 8;
        return static_cast<std::uint32_t>(
            std::min<long>(bytes * kTimesTheCache / kBytesPerUnit, std::int32_t{1} << 30));
    }();
    return slots;
}

template <class Real>
class AloneStretch {
  public:
    AloneStretch(Battle& battle, std::size_t firing, Random& draws)
        : m_battle(battle),
          m_att(battle.m_sides[firing]),
          m_def(battle.m_sides[firing ^ 1]),
          m_defIndex(firing ^ 1),
          m_draws(draws),
          m_cells(m_def.cells.template data<Real>()),
          m_targets(m_def.groups.data()) {}

    // The turns of every unit still to fire in the groups `group` .. `groupEnd` - 1; false when
    // the other side is gone or the battle is stopped.
    bool fight(std::uint32_t group, std::uint32_t groupEnd);

  private:
    using Unit = UnitOf<Real>;
    // `turns` turns of units of the shooter group; the turns fought, fewer when the other side
    // is gone or the battle is to stop (m_end says which).
    // SureKill: every shot destroys its target outright, whatever its shield and hull, so no
    // unit is read (rules::surelyDestroys at every target group's full values).
    template <bool Rapid, bool OneGroup, bool Prefetch, bool Domes, bool SureKill = false>
    std::uint32_t fireTurns(Random::Cursor& draws, const CombatGroup& shooter, std::uint32_t turns);
    // The draws of `turns` turns of a group whose every shot goes to a dome that it leaves as it
    // is; false when the battle is to stop.
    bool skipTurns(Random::Cursor& draws, std::uint32_t turns);

    Battle& m_battle;
    SideUnits& m_att;
    SideUnits& m_def;
    std::size_t m_defIndex = 0;
    Random& m_draws;
    Unit* const m_cells;
    CombatGroup* const m_targets;
    std::uint32_t m_oneGroup = 0;  // the only target group with living units, when there is one
    bool m_gone = false;           // the other side has no unit left
    bool m_stop = false;           // a stop was asked
};

template <class Real>
template <bool Rapid, bool OneGroup, bool Prefetch, bool Domes, bool SureKill>
std::uint32_t AloneStretch<Real>::fireTurns(Random::Cursor& draws, const CombatGroup& shooter,
                                            std::uint32_t turns) {
    Battle& b = m_battle;
    Unit* const cells = m_cells;
    LivingIndex& living = m_def.living;
    const double attack = shooter.attack;
    std::uint64_t shots = b.m_shots;
    std::uint64_t nextCheck = b.m_nextCheck;
    for (std::uint32_t turn = 0; turn < turns; ++turn) {
        for (;;) {
            if (shots >= nextCheck) [[unlikely]] {
                b.m_shots = shots;
                draws.sync();
                if (b.checkpoint()) {
                    m_stop = true;
                    return turn;
                }
                nextCheck = b.m_nextCheck;
            }
            const std::uint32_t units = living.total();
            if (units == 0) [[unlikely]] {
                b.m_shots = shots;
                m_gone = true;
                return turn;
            }
            if constexpr (Prefetch) {
                // Two words on, one of them most likely a coming target draw.
                for (std::uint32_t ahead = 6; ahead < 8; ++ahead) {
                    const auto k = static_cast<std::uint32_t>(
                        (static_cast<std::uint64_t>(draws.peek(ahead)) * units) >> 32);
                    std::uint32_t g = m_oneGroup;
                    const std::uint32_t slot =
                        OneGroup ? m_targets[g].base + std::min(k, m_targets[g].alive - 1)
                                 : m_def.slotOf(k, g);
                    __builtin_prefetch(cells + slot, 1);
                }
            }
            std::uint32_t g = m_oneGroup;
            std::uint32_t slot = 0;
            if constexpr (Domes) {
                bool domePick = false;
                slot = targetBehindDomes(m_def, cells, units, g, draws, domePick);
            } else {
                const std::uint32_t k = draws.below(units);
                slot = OneGroup ? m_targets[g].base + k : m_def.slotOf(k, g);
            }
            CombatGroup& tg = m_targets[g];
            ++shots;
            const auto explosionDraw = [&] { return draws.below(tg.explodeBound); };
            if (SureKill || rules::strike<Real>(attack, cells[slot], tg, explosionDraw)) {
                // Only this side fires, so the other's order of fire no longer matters: the
                // group's last unit takes the slot, but in a dome group, which keeps its order.
                if constexpr (Domes) {
                    vacate(cells, tg, slot);
                } else {
                    cells[slot] = cells[tg.base + --tg.alive];
                }
                living.drop(g);
                b.countLoss(m_defIndex, tg);
            }
            if constexpr (!Rapid) {
                break;
            } else {
                const std::uint32_t v = shooter.rapidOn[g];
                if (v < 2 || draws.below(v) + 1 >= v)
                    break;
            }
        }
    }
    b.m_shots = shots;
    return turns;
}

template <class Real>
bool AloneStretch<Real>::skipTurns(Random::Cursor& draws, std::uint32_t turns) {
    Battle& b = m_battle;
    const std::uint32_t bound = m_targets[m_def.frontGroup].explodeBound;
    Random& plain = draws.pause();
    // In pieces that end at the checkpoints, so that a watched battle still answers within its
    // usual number of shots.
    std::uint64_t left = turns;
    while (left > 0) {
        if (b.m_shots >= b.m_nextCheck && b.checkpoint()) {
            draws.resume();
            return false;
        }
        const std::uint64_t piece = std::min(left, b.m_nextCheck - b.m_shots);
        plain.skipPairs(101, bound, piece);
        b.m_shots += piece;
        left -= piece;
    }
    draws.resume();
    return true;
}

template <class Real>
bool AloneStretch<Real>::fight(std::uint32_t group, std::uint32_t groupEnd) {
    Random::Cursor draws(m_draws);
    const bool prefetch = m_def.living.total() >= m_battle.m_prefetchFrom;
    for (; group < groupEnd; ++group) {
        CombatGroup& shooter = m_att.groups[group];
        if (shooter.fired >= shooter.alive)
            continue;
        const std::uint32_t turns = shooter.alive - shooter.fired;
        const bool domes = m_def.domeGroups && m_def.hasDomes();
        if (domes && m_battle.unchangedDome(shooter, m_def)) {
            if (!skipTurns(draws, turns))
                return false;
            shooter.fired = shooter.alive;
            continue;
        }
        m_def.changed = true;  // shots that leave the units as they were are rare here
        // What this group's shots can meet: rapid fire, and whether one group holds every target.
        // And whether every shot destroys its target outright: a hit that passes a group's
        // full shield and leaves no hull of its full one does the same to any of its units,
        // whose shields and hulls lie between 0 and the full ones, and rounding keeps that order.
        bool rapid = false;
        bool sureKill = !(shooter.attack < 0);
        std::uint32_t living = 0;
        for (std::uint32_t t = 0; t < m_def.groups.size(); ++t) {
            const CombatGroup& target = m_targets[t];
            if (target.alive == 0)
                continue;
            rapid = rapid || shooter.rapid[static_cast<std::size_t>(target.type)] >= 2;
            sureKill = sureKill && target.shield >= 0 && target.hull > 0 &&
                       rules::surelyDestroys(shooter.attack, target);
            ++living;
            m_oneGroup = t;
        }
        if (living == 0)
            return false;
        std::uint32_t fought = 0;
        if (domes) {
            fought = rapid ? fireTurns<true, false, false, true>(draws, shooter, turns)
                           : fireTurns<false, false, false, true>(draws, shooter, turns);
        } else {
            const auto run = [&]<bool Rapid, bool OneGroup>() {
                if (sureKill) {
                    return prefetch ? fireTurns<Rapid, OneGroup, true, false, true>(draws, shooter,
                                                                                    turns)
                                    : fireTurns<Rapid, OneGroup, false, false, true>(draws, shooter,
                                                                                     turns);
                }
                return prefetch ? fireTurns<Rapid, OneGroup, true, false>(draws, shooter, turns)
                                : fireTurns<Rapid, OneGroup, false, false>(draws, shooter, turns);
            };
            if (rapid) {
                fought = living == 1 ? run.template operator()<true, true>()
                                     : run.template operator()<true, false>();
            } else {
                fought = living == 1 ? run.template operator()<false, true>()
                                     : run.template operator()<false, false>();
            }
        }
        shooter.fired += fought;
        if (m_gone || m_stop)
            return false;
    }
    return true;
}

template <class Real>
bool Battle::fireAlone(std::size_t firing, std::uint32_t group, std::uint32_t groupEnd,
                       Random& generator) {
    SideUnits& def = m_sides[firing ^ 1];
    // Only one side fires for the rest of the speed group, so the other side's order of fire no
    // longer matters.
    for (CombatGroup& g : def.groups)
        g.fired = 0;
    AloneStretch<Real> stretch(*this, firing, generator);
    return stretch.fight(group, groupEnd);
}

template bool Battle::fireAlone<double>(std::size_t, std::uint32_t, std::uint32_t, Random&);
template bool Battle::fireAlone<Extended>(std::size_t, std::uint32_t, std::uint32_t, Random&);

}  // namespace tavrel
