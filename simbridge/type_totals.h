#pragma once

// What each unit type of each side did over the battles of a request, from the rounds of
// observed battles: the figures of the per-type table, summed, to be shown as means per battle.

#include <array>
#include <cstdint>

#include "engine/battle.h"

namespace tavrel {

// One side's units of one type over many battles.
struct TypeTotal {
    // Damage is summed in whole units of 2^-kDamageBits points: integers add up to the same in
    // any order, so the totals do not depend on which thread fought which battle.
    static constexpr int kDamageBits = 24;
    __extension__ using Damage = __int128;

    std::uint64_t shots = 0;         // fired, rapid-fire repeats included
    std::uint64_t repeats = 0;       // of those, the rapid-fire repeats
    std::uint64_t domeDrawn = 0;     // of those, drawn onto a dome by its test
    std::uint64_t noHullDamage = 0;  // of those, leaving the hull they hit as it was
    Damage shieldDamage = 0;         // shield and hull points the shots took (TypeRound)
    Damage hullDamage = 0;
    std::array<std::int64_t, kTypeCount + 1> destroyed{};  // units of each enemy type destroyed
    std::int64_t lost = 0;                                 // units of this type lost

    // The damage in points.
    static double points(Damage damage);
};

// Both sides' types, [side - 1][type], summed over battles.
struct TypeTotals {
    std::array<std::array<TypeTotal, kTypeCount + 1>, 2> sides{};

    // Adds one round of a battle.
    void addRound(const RoundReport& round);
    // Adds the sums of other battles.
    void merge(const TypeTotals& other);
    const TypeTotal& of(int side, int type) const {
        return sides[static_cast<std::size_t>(side - 1)][static_cast<std::size_t>(type)];
    }
};

// Adds every round of the battles it watches into totals.
class TypeCounter : public RoundObserver {
  public:
    explicit TypeCounter(TypeTotals& totals) : m_totals(totals) {}
    void roundFought(const RoundReport& report) override { m_totals.addRound(report); }

  private:
    TypeTotals& m_totals;
};

}  // namespace tavrel
