#pragma once

// The units of a battle as the engine keeps them: each unit's shield and hull in a slot, the
// combat groups that hold what their units share and where their living units stand, and one
// side's groups with the count that finds its k-th living unit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/catalogue.h"
#include "engine/game_rules.h"
#include "engine/living.h"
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

// What a shot changes in one unit, held as Value (float or double). Everything else belongs to
// the unit's combat group.
template <class Value>
struct UnitState {
    using value_type = Value;
    Value shield = 0, hull = 0;
};

// The units of a battle whose shots are worked out in Real. A battle is worked out in double only
// when every shield and hull it can reach is a multiple of one power-of-two fraction that a float
// holds (Battle::exactInDouble), so it keeps them as floats: half the memory that each hit at a
// random unit brings in. Any other battle keeps doubles and works in extended precision.
template <class Real>
using UnitOf = UnitState<std::conditional_t<std::is_same_v<Real, double>, float, double>>;

template <class Value>
using UnitVector = std::vector<UnitState<Value>, UnitAllocator<UnitState<Value>>>;

// Every slot's shield and hull, all floats or all doubles as the battle's values allow; the
// buffer of the other kind is given back when the kind changes.
class UnitCells {
  public:
    // The units, of the kind the battle works out in Real.
    template <class Real>
    UnitOf<Real>* data() {
        return units<typename UnitOf<Real>::value_type>().data();
    }
    bool holdsFloats() const { return m_floatsInUse; }
    // A unit of either kind, as doubles.
    UnitState<double> at(std::uint32_t slot) const {
        if (m_floatsInUse)
            return {m_floats[slot].shield, m_floats[slot].hull};
        return m_doubles[slot];
    }
    // Takes up the kind; the other kind's buffer is given back.
    void useFloats(bool floats) {
        m_floatsInUse = floats;
        if (floats)
            UnitVector<double>{}.swap(m_doubles);
        else
            UnitVector<float>{}.swap(m_floats);
    }
    template <class Value>
    UnitVector<Value>& units() {
        if constexpr (std::is_same_v<Value, float>)
            return m_floats;
        else
            return m_doubles;
    }
    void clear() {
        m_floats.clear();
        m_doubles.clear();
    }
    std::size_t bufferBytes() const {
        return m_floats.capacity() * sizeof(UnitState<float>) +
               m_doubles.capacity() * sizeof(UnitState<double>);
    }
    const void* storage() const {
        return m_floatsInUse ? static_cast<const void*>(m_floats.data())
                             : static_cast<const void*>(m_doubles.data());
    }

  private:
    UnitVector<float> m_floats;
    UnitVector<double> m_doubles;
    bool m_floatsInUse = false;
};

// Whole values up to this bound add up, two or three of them, exactly in double.
inline constexpr double kWholeLimit = 0x1p50;

// survivalHulls has room for the largest explosion draw.
static_assert(kOtherExplosionShare <= kShipExplosionShare);
// The units of one type on one side, with the values they share and where they stand: the
// group's living units fill the slots from `base` on without a gap, those that fired in this
// round first.
struct CombatGroup {
    std::int32_t type = 0, speed = 0;
    std::uint32_t speedIndex = 0;             // its entry of speedGroups
    double attack = 0, shield = 0, hull = 0;  // a unit's attack and its full shield and hull
    Extended shieldBonus = 0;                 // full shield / 100, halves to even
    double safeHull = 0;                      // above this a hit cannot make the unit explode
    std::uint32_t explodeBound = kShipExplosionShare;  // the explosion draw: its type's share
    std::uint32_t base = 0;                            // its first slot
    std::uint32_t count = 0;                           // units at the battle's start
    std::uint32_t alive = 0;                           // in the slots base .. base + alive - 1
    std::uint32_t fired = 0;  // of those, the first `fired` fired in this round
    // A dome group: its units keep the order they were set up in, as the dome tests read the
    // first two units of a side. Any other group's order is free, since every target is drawn
    // uniformly and a shot does not depend on which unit of its group fires it.
    bool keepsOrder = false;
    std::array<std::int32_t, kTypeCount + 1> rapid{};  // rapid-fire entry by type hit
    // The same by the other side's group hit, a load away from the group's index.
    std::array<std::uint32_t, LivingIndex::kMaxGroups> rapidOn{};
    // survivalHulls[r]: the least hull that survives the explosion draw r (1 .. bound), when
    // known for this battle; else the test divides.
    std::array<double, kShipExplosionShare + 1> survivalHulls{};
    bool survivalKnown = false;
    // Full shield, full hull and shield gain are whole numbers within kWholeLimit, so that a
    // hit of a whole attack on a unit of whole values is exact in double (rules::strike).
    bool wholeValues = false;

    template <class Real>
    void findSurvivalHulls();
};

// A dome's test for one full shield: drawsFrom[r] is the least shield whose share of the full one,
// in percent, is at least the draw r (0 .. 100), so that the test compares instead of dividing.
struct DomeTest {
    double full = 0;
    std::array<double, 101> drawsFrom{};
    bool divides = false;  // no table: the test divides (never seen; kept for safety)

    void setFull(double fullShield);
    bool draws(double shield, std::uint32_t r) const {
        if (divides) [[unlikely]]
            return drawsByDivision(shield, r);
        return shield >= drawsFrom[r];
    }
    bool drawsByDivision(double shield, std::uint32_t r) const;
};

// One side's units: slots grouped by combat group, fastest first, each group's living units
// packed at its front.
struct SideUnits {
    std::vector<CombatGroup> groups;
    UnitCells cells;  // one per slot
    LivingIndex living;
    DomeTest smallDome, largeDome;
    std::uint32_t frontGroup = 0;  // no living unit in a group before it
    bool domeGroups = false;       // the side was set up with domes
    // A shot has changed a unit since the shields were last restored: until then every shield is
    // full, so restoreShields() has nothing to do.
    bool changed = false;

    bool hasDomes() const;
    // The first group with a living unit at or after g; groups.size() when there is none.
    std::uint32_t nextLiving(std::uint32_t g) const {
        while (g < groups.size() && groups[g].alive == 0)
            ++g;
        return g;
    }
    // The k-th living unit's group and slot.
    [[gnu::always_inline]] std::uint32_t slotOf(std::uint32_t k, std::uint32_t& group) const {
        return living.slotOf(k, group);
    }
    // Restores every living unit's shield.
    void restoreShields();
};

}  // namespace tavrel
