#pragma once

// The combat rules of one shot, apart from the machinery that finds targets fast: the damage a
// hit does, the explosion test, the shield a survivor keeps, whether a dome draws the shot and
// when a shooter fires again.

#include <cstdint>
#include <type_traits>

#include "engine/catalogue.h"
#include "engine/units.h"
#include "textnum/textnum.h"

namespace tavrel::rules {

// Domes have no row or column in the rapid-fire table: a pair with a dome on either end never
// earns another shot, and no draw is made for it. An entry v >= 2 gives another shot when the
// draw below v is not v - 1.
inline std::int32_t rapidFireEntry(int firing, int hit) {
    if (firing > kRapidFireTypes || hit > kRapidFireTypes)
        return 0;
    return rapidFire[firing][hit];
}

// Whether a dome draws the shot: the share of its full shield still standing, in percent, is at
// least the draw r. A side whose shield level makes the full shield 0 or negative has domes
// without a shield: they count as 0 %, like a worn-down dome, instead of dividing by zero or
// turning a negative shield into a full one.
inline bool domeDraws(double shield, double full, std::uint32_t r) {
    if (!(full > 0))
        return r == 0;
    // 100 x shield is exact in extended precision, so a full shield gives exactly 100.
    if (shield == full)
        return true;
    return 100.0L * static_cast<Extended>(shield) / static_cast<Extended>(full) >= r;
}

// The shield and hull after a hit, before the explosion test, formed in Real: Extended, or
// double in a battle where that gives the same bits (Battle::exactInDouble). The shield takes the
// shot first, the hull what passes it.
template <class Real, class Value>
void damage(double attack, const UnitState<Value>& unit, Real& shield, double& hull) {
    shield = unit.shield;
    hull = unit.hull;
    if (attack >= unit.shield) {
        hull = static_cast<double>((static_cast<Real>(hull) - attack) + shield);
        shield = 0;
    } else {
        shield -= attack;
    }
}

// The hull left as a share of the full hull, in percent, formed in Real.
template <class Real>
double hullShare(double hull, double full) {
    return static_cast<double>(Real{100} * hull / static_cast<Real>(full));
}

// A standing shield gains a hundredth of the full one, up to the full one.
template <class Real>
Real restoredShield(Real shield, const CombatGroup& g) {
    if (shield > 0)
        shield += static_cast<Real>(g.shieldBonus);
    if (shield > g.shield)
        shield = g.shield;
    return shield;
}

// Whether a value within 2^51 is a whole number: adding kRound rounds it to one.
inline bool whole(double v) {
    constexpr double kRound = 0x1.8p52;
    return (v + kRound) - kRound == v;
}

// One hit with its sums formed in Sum and the hull share in Share; see strike.
template <class Sum, class Share, class Value, class ExplosionDraw>
bool strikeIn(double attack, UnitState<Value>& unit, const CombatGroup& target,
              ExplosionDraw explosionDraw) {
    // Damage.
    Sum shield = 0;
    double hull = 0;
    damage(attack, unit, shield, hull);
    // The explosion test, after every hit; no draw once the hull is gone. It is made for
    // every hit rather than only below safeHull: a comparison whose outcome is a coin toss
    // costs more as a branch than the test does.
    if (hull <= 0)
        return true;
    const std::uint32_t r = explosionDraw() + 1;
    if (target.survivalKnown ? hull < target.survivalHulls[r]
                             : r > hullShare<Share>(hull, target.hull))
        return true;
    // A survivor's shield gains a hundredth of its full value while it still stands.
    unit.shield = static_cast<Value>(restoredShield(shield, target));
    unit.hull = static_cast<Value>(hull);
    return false;
}

// Whether a hit of this attack on this unit of the group is exact in double: the attack, the
// unit's shield and hull and the group's full values and shield gain are whole and within
// kWholeLimit, so that every sum of the hit is whole and within 2^52. A hull that is not whole
// may not be: 0.3 - 1000 needs more bits than double has, and so 0.3 - 1000 + 1000 in double
// is not 0.3.
inline bool wholeHit(double attack, double shield, double hull, const CombatGroup& target) {
    return target.wholeValues && attack >= 0 && attack <= kWholeLimit && whole(attack) &&
           whole(shield) && whole(hull);
}

// One hit: damage, explosion test and, for a survivor, its new shield and hull; true when the
// unit is destroyed. explosionDraw() makes the explosion draw, 0 .. explodeBound - 1, when the
// test needs one.
// A survivor's values fit the unit's Value: they lie between 0 and the full ones (see
// Battle::exactInDouble for floats).
template <class Real, class Value, class ExplosionDraw>
bool strike(double attack, UnitState<Value>& unit, const CombatGroup& target,
            ExplosionDraw explosionDraw) {
    if constexpr (!std::is_same_v<Real, double>) {
        // A battle worked out in extended precision for a few values that are not whole, such
        // as a dome's attack at most levels, still meets whole ones in most of its hits, which
        // double then gives exactly. The hull share is left to the table, or to the battle's
        // precision.
        if (wholeHit(attack, static_cast<double>(unit.shield), static_cast<double>(unit.hull),
                     target)) [[likely]]
            return strikeIn<double, Real>(attack, unit, target, explosionDraw);
    }
    return strikeIn<Real, Real>(attack, unit, target, explosionDraw);
}

// Whether a hit of this attack destroys a unit of the group at its full values, whatever the
// draws: the hull is gone once the shot has passed the shield.
inline bool surelyDestroys(double attack, const CombatGroup& target) {
    return attack >= target.shield &&
           (static_cast<Extended>(target.hull) - attack) + target.shield <= 0;
}

}  // namespace tavrel::rules
