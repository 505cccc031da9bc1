#pragma once

// The units of a battle as the engine keeps them: each unit's shield and hull in a slot, the
// combat groups that hold what their units share, and one side's slots with the set of the living.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/alive_set.h"
#include "engine/catalogue.h"
#include "textnum/textnum.h"

namespace tavrel {

// Large battles hit their units at random, one cache line each; on Linux they are asked for huge
// pages so that those hits do not also miss the address translation.
void* allocateUnits(std::size_t bytes);
void releaseUnits(void* p, std::size_t bytes);

// Hands the unit buffers to allocateUnits / releaseUnits.
template <class T>
struct UnitAllocator {
    using value_type = T;
    UnitAllocator() = default;
    template <class U>
    UnitAllocator(const UnitAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateUnits(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { releaseUnits(p, n * sizeof(T)); }
    bool operator==(const UnitAllocator&) const = default;
};

// What a shot changes in one unit. Everything else belongs to the unit's combat group.
struct UnitState {
    double shield = 0, hull = 0;
};

// The units of one type on one side, with the values they share.
struct CombatGroup {
    std::int32_t type = 0, speed = 0;
    std::uint32_t speedIndex = 0;             // its entry of speedList
    double attack = 0, shield = 0, hull = 0;  // a unit's attack and its full shield and hull
    Extended shieldBonus = 0;                 // full shield / 100, halves to even
    double safeHull = 0;                      // above this a hit cannot make the unit explode
    std::uint32_t explodeBound = 50;          // the explosion draw: 50 for ships, 30 for the rest
    std::uint32_t begin = 0, end = 0;         // slots; begin is a multiple of 64
    std::uint32_t alive = 0;
    std::array<std::int32_t, kTypeCount + 1> rapid{};  // rapid-fire entry by type hit
    // survivalHulls[r]: the least hull that survives the explosion draw r (1 .. bound), when
    // known for this battle; else the test divides.
    std::array<double, 51> survivalHulls{};
    bool survivalKnown = false;

    template <class Real>
    void findSurvivalHulls();
};

// One side's units: slots grouped by combat group, fastest first, holes where units died during
// the round; the holes are closed between rounds.
struct SideUnits {
    std::vector<CombatGroup> groups;
    std::vector<UnitState, UnitAllocator<UnitState>> cells;  // one per slot
    std::vector<std::uint8_t> wordGroup;                     // group of every 64-slot word
    AliveSet alive;
    double smallDomeFull = 0, largeDomeFull = 0;
    std::uint32_t frontSlot = 0;  // no living unit before it
    // A shot has changed a unit since the shields were last restored: until then every shield is
    // full and no unit has left, so compact() has nothing to do.
    bool changed = false;

    void mapWords();
    bool hasDomes() const;
    // Restores every shield, and closes the holes of the losses once they are more than one
    // slot in kHoleShare of the groups' slots.
    void compact();
    static constexpr std::uint32_t kHoleShare = 8;
};

}  // namespace tavrel
