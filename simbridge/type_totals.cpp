/*
 * Sums the figures of fought rounds into totals per side and unit type. addRound turns each
 * round's damage into fixed-point integers, merge adds totals already in that form, and points
 * converts a damage sum back to a floating value for display.
 */
#include "simbridge/type_totals.h"

#include <cmath>

namespace tavrel {

namespace {

// Points (at least 0) in whole units of 2^-kDamageBits: the whole points exactly, the fraction
// rounded.
TypeTotal::Damage fixedPoint(double points) {
    const double whole = std::floor(points);
    // The fraction is added rather than or-ed in, because it can round up to a full 2^kDamageBits
    // and must then carry into the whole points. With 24 bits, 2.5 becomes 2 * 16777216 + 8388608
    // = 41943040.
    return (static_cast<TypeTotal::Damage>(whole) << TypeTotal::kDamageBits) +
           std::llround(std::ldexp(points - whole, TypeTotal::kDamageBits));
}

// The figures that a round's and a total's records share, added.
template <class From>
void addFigures(TypeTotal& to, const From& from) {
    to.shots += from.shots;
    to.repeats += from.repeats;
    to.domeDrawn += from.domeDrawn;
    to.noHullDamage += from.noHullDamage;
    for (std::size_t e = 1; e <= kTypeCount; ++e)
        to.destroyed[e] += from.destroyed[e];
}

}  // namespace

double TypeTotal::points(Damage damage) {
    // Splitting first lets the whole points and the fraction convert to double separately, so
    // neither loses digits to the other before the final addition.
    const Damage unit = Damage{1} << kDamageBits;
    const Damage whole = damage / unit;
    const Damage fraction = damage % unit;
    return static_cast<double>(whole) + std::ldexp(static_cast<double>(fraction), -kDamageBits);
}

void TypeTotals::addRound(const RoundReport& round) {
    for (std::size_t s = 0; s < 2; ++s) {
        const SideRound& side = round.sides[s];
        for (std::size_t t = 1; t <= kTypeCount; ++t) {
            TypeTotal& total = sides[s][t];
            const TypeRound& r = side.byType[t];
            addFigures(total, r);
            total.shieldDamage += fixedPoint(r.shieldDamage);
            total.hullDamage += fixedPoint(r.hullDamage);
            // Losses come from the side's own count for type t, whereas the destroyed array in
            // addFigures is indexed by enemy type.
            total.lost += side.destroyed[t];
        }
    }
}

void TypeTotals::merge(const TypeTotals& other) {
    for (std::size_t s = 0; s < 2; ++s) {
        for (std::size_t t = 1; t <= kTypeCount; ++t) {
            const TypeTotal& o = other.sides[s][t];
            TypeTotal& total = sides[s][t];
            addFigures(total, o);
            total.shieldDamage += o.shieldDamage;
            total.hullDamage += o.hullDamage;
            total.lost += o.lost;
        }
    }
}

}  // namespace tavrel
