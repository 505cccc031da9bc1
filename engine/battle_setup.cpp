// Battle set-up: the combat and speed groups from the unit counts, fresh units in slots, the
// precision the shots need, and the buffers kept from one battle to the next.

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/battle.h"
#include "engine/rules.h"

namespace tavrel {

namespace {
constexpr std::size_t kHugePage = std::size_t{1} << 21;
}  // namespace

void* allocateUnits(std::size_t bytes) {
    if (bytes < kHugePage)
        return ::operator new(bytes);
    void* p = ::operator new (bytes, std::align_val_t{kHugePage});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);  // a hint only
#endif
    return p;
}

void releaseUnits(void* p, std::size_t bytes) {
    if (bytes < kHugePage) {
        ::operator delete(p);
    } else {
        ::operator delete (p, std::align_val_t{kHugePage});
    }
}

template <class Real>
void CombatGroup::findSurvivalHulls() {
    // The share only grows with the hull when the full hull is positive, so for each draw r the
    // hulls that survive it start at one value: the share of r x full / 100 is r give or take a
    // rounding, and a few steps to the neighbouring doubles find where it starts exactly.
    survivalKnown = false;
    if (!(hull > 0) || !std::isfinite(hull))
        return;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (std::uint32_t r = 1; r <= explodeBound; ++r) {
        double h = static_cast<double>(r) * hull / 100.0;
        for (int step = 0;
             step < 64 && h > 0 && rules::hullShare<Real>(std::nextafter(h, 0.0), hull) >= r;
             ++step)
            h = std::nextafter(h, 0.0);
        for (int step = 0; step < 64 && h < kInf && rules::hullShare<Real>(h, hull) < r; ++step)
            h = std::nextafter(h, kInf);
        const bool exact = rules::hullShare<Real>(h, hull) >= r &&
                           (h == 0 || rules::hullShare<Real>(std::nextafter(h, 0.0), hull) < r);
        if (!exact)
            return;  // left to the division
        survivalHulls[r] = h;
    }
    survivalKnown = true;
}

bool DomeTest::drawsByDivision(double shield, std::uint32_t r) const {
    return rules::domeDraws(shield, full, r);
}

void DomeTest::setFull(double fullShield) {
    // The share grows with the shield when the full shield is positive, so the shields that
    // draw at r start at one value: r x full / 100 give or take a rounding, and a few steps to
    // the neighbouring doubles find where it starts exactly. A draw of 0 takes every shield.
    full = fullShield;
    divides = false;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    drawsFrom[0] = -kInf;
    for (std::uint32_t r = 1; r < drawsFrom.size(); ++r) {
        if (!(full > 0)) {
            drawsFrom[r] = kInf;  // a dome without a shield draws only at 0
            continue;
        }
        const auto drawsAt = [&](double s) { return rules::domeDraws(s, full, r); };
        double s = static_cast<double>(r) * full / 100.0;
        for (int step = 0; step < 64 && drawsAt(std::nextafter(s, -kInf)); ++step)
            s = std::nextafter(s, -kInf);
        for (int step = 0; step < 64 && !drawsAt(s); ++step)
            s = std::nextafter(s, kInf);
        if (!drawsAt(s) || drawsAt(std::nextafter(s, -kInf)))
            divides = true;
        drawsFrom[r] = s;
    }
}

bool Battle::exactInDouble() const {
    // Say every full value, attack and shield gain is a whole multiple of one unit 2^-q, and
    // within 2^40 such units. With attacks of at least 0 a hit never raises a hull, so every
    // shield and hull stays a multiple of the unit between -2^41 and 2^41 units. Then each sum
    // and difference of a shot, and 100 x hull, is a multiple of the unit that double holds
    // exactly, and exact results are the same in either precision. The hull share
    // 100 x hull / full is rounded, once in double and twice on the way through extended
    // precision, but it is only compared with a whole draw r <= 50: a share that is not whole
    // is at least 1 / |full in units| >= 2^-40 away from r, beyond where either rounding could
    // reach r, so both roundings compare alike.
    //
    // A survivor's shield and hull lie between 0 and the full ones (or at a full one below 0),
    // so with full values within 2^24 units every unit's values are ones that a float holds.
    //
    // The levels make whole values of most catalogue values, halves of some (a shield of 25 at
    // an odd level), and fractions in tenths only of an attack of 1 at a level that is not a
    // multiple of 5: then the shots are worked out in extended precision.
    constexpr int kMaxFractionBits = 10;
    const auto fractionBits = [](double v) {
        for (int q = 0; q <= kMaxFractionBits; ++q) {
            const double scaled = std::ldexp(v, q);
            if (std::trunc(scaled) == scaled)
                return q;
        }
        return kMaxFractionBits + 1;
    };
    int q = 0;
    for (const SideUnits& sd : m_sides) {
        for (const CombatGroup& g : sd.groups) {
            if (!(g.attack >= 0) || !std::isfinite(g.shield) || !std::isfinite(g.hull) ||
                static_cast<Extended>(static_cast<double>(g.shieldBonus)) != g.shieldBonus)
                return false;
            for (const double v : {g.attack, g.shield, g.hull, static_cast<double>(g.shieldBonus)})
                q = std::max(q, fractionBits(v));
        }
    }
    if (q > kMaxFractionBits)
        return false;
    const double limit = std::ldexp(1.0, 40 - q), unitLimit = std::ldexp(1.0, 24 - q);
    for (const SideUnits& sd : m_sides) {
        for (const CombatGroup& g : sd.groups) {
            if (g.attack > limit || std::fabs(static_cast<double>(g.shieldBonus)) > limit ||
                std::fabs(g.shield) > unitLimit || std::fabs(g.hull) > unitLimit)
                return false;
        }
    }
    return true;
}

void Battle::planGroups() {
    // Start afresh.
    m_speedGroups.clear();
    m_groupPlans.clear();
    // One group per side and type present, side 1 first, types in order.
    for (int side = 1; side <= 2; ++side) {
        const auto& counts = side == 1 ? attackerCounts : defenderCounts;
        for (int type = 1; type <= kTypeCount; ++type) {
            if (counts[type] >= 1) {
                m_groupPlans.push_back({counts[type], side, type, unitSpeed(type, side, tech)});
            }
        }
    }
    // Selection sort, fastest first; the exchanges decide the order among equal speeds.
    for (std::size_t i = 0; i + 1 < m_groupPlans.size(); ++i) {
        std::size_t best = i;
        for (std::size_t j = i + 1; j < m_groupPlans.size(); ++j) {
            if (m_groupPlans[j].speed > m_groupPlans[best].speed)
                best = j;
        }
        if (best != i)
            std::swap(m_groupPlans[i], m_groupPlans[best]);
    }
    // Speed groups in the order of the sorted groups.
    for (const CombatGroupPlan& plan : m_groupPlans) {
        std::int32_t k = findSpeedGroup(plan.speed);
        if (k == -1) {
            m_speedGroups.push_back({plan.speed, 0, 0, 0});
            k = static_cast<std::int32_t>(m_speedGroups.size() - 1);
        }
        SpeedGroup& sg = m_speedGroups[static_cast<std::size_t>(k)];
        // The counts are signed 32-bit fields; a sum beyond them is refused rather than wrapped.
        if (std::int64_t{sg.count} + plan.count > std::numeric_limits<std::int32_t>::max())
            throw std::length_error("too many units of one speed in a battle");
        sg.count += plan.count;
        (plan.side == 1 ? sg.attackers : sg.defenders) += plan.count;
    }
}

std::int32_t Battle::findSpeedGroup(std::int32_t speed) const {
    for (std::size_t i = 0; i < m_speedGroups.size(); ++i) {
        if (m_speedGroups[i].speed == speed)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool Battle::setUpStopped() const {
    return m_control != nullptr && m_control->stop != nullptr &&
           m_control->stop->load(std::memory_order_relaxed);
}

// A stopped set-up leaves both sides empty, so that what callers read of it stays in bounds.
void Battle::abandonSetUp() {
    m_stopped = true;
    m_built.valid = false;
    for (SideUnits& sd : m_sides) {
        sd.groups.clear();
        sd.cells.clear();
        sd.living.reset(0, [](std::uint32_t) { return 0u; });
        sd.frontGroup = 0;
    }
}

std::uint32_t Battle::buildSideGroups(int s) {
    SideUnits& sd = side(s);
    sd.groups.clear();
    sd.domeGroups = false;
    // One group per combat group of the side, their slots one after another.
    std::uint64_t slot = 0;
    for (const CombatGroupPlan& plan : m_groupPlans) {
        if (plan.side != s)
            continue;
        CombatGroup g;
        g.type = plan.type;
        g.speed = plan.speed;
        g.speedIndex = static_cast<std::uint32_t>(findSpeedGroup(plan.speed));
        g.attack = unitAttack(plan.type, s, tech);
        g.shield = unitShield(plan.type, s, tech);
        g.hull = unitHull(plan.type, s, tech);
        g.shieldBonus = static_cast<Extended>(roundHalfEven(g.shield / 100.0L));
        const auto wholeWithin = [](double v) {
            return std::fabs(v) <= kWholeLimit && std::trunc(v) == v;
        };
        const auto bonus = static_cast<double>(g.shieldBonus);
        g.wholeValues = wholeWithin(g.shield) && wholeWithin(g.hull) && wholeWithin(bonus) &&
                        static_cast<Extended>(bonus) == g.shieldBonus;
        g.explodeBound = plan.type <= kLastShipType ? kShipExplosionShare : kOtherExplosionShare;
        // p = 100 x hull / full is at least the largest explosion draw above this hull, with a
        // margin far beyond the rounding error of the division.
        g.safeHull = g.hull > 0 ? g.hull * g.explodeBound / 100.0 * (1 + 1e-9)
                                : std::numeric_limits<double>::infinity();
        for (int t = 1; t <= kTypeCount; ++t)
            g.rapid[t] = rules::rapidFireEntry(plan.type, t);
        g.keepsOrder = plan.speed == kSmallDomeSpeed || plan.speed == kLargeDomeSpeed;
        sd.domeGroups = sd.domeGroups || g.keepsOrder;
        g.base = static_cast<std::uint32_t>(slot);
        slot += static_cast<std::uint64_t>(plan.count);
        // The counts travel in signed 32-bit fields; a side beyond that is refused.
        if (slot > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            throw std::length_error("too many units on one side of a battle");
        }
        g.count = static_cast<std::uint32_t>(plan.count);
        g.alive = g.count;
        sd.groups.push_back(g);
    }
    return static_cast<std::uint32_t>(slot);
}

template <class Value>
bool Battle::fillUnits(SideUnits& sd, std::uint32_t slotCount) {
    // In pieces with a look at the stop flag between them: the first touch of a huge battle's
    // buffer takes most of a second. Growing constructs each new unit in turn; units already
    // there are overwritten as a block.
    sd.cells.useFloats(std::is_same_v<Value, float>);
    UnitVector<Value>& cells = sd.cells.units<Value>();
    cells.reserve(slotCount);
    while (cells.size() < slotCount) {
        cells.resize(std::min<std::size_t>(slotCount, cells.size() + kFillPiece));
        if (setUpStopped())
            return false;
    }
    cells.resize(slotCount);
    for (const CombatGroup& g : sd.groups) {
        const UnitState<Value> full{static_cast<Value>(g.shield), static_cast<Value>(g.hull)};
        const std::uint32_t end = g.base + g.count;
        for (std::uint32_t from = g.base; from < end; from += kFillPiece) {
            const std::uint32_t to = std::min(end, from + kFillPiece);
            std::fill(cells.begin() + from, cells.begin() + to, full);
            if (setUpStopped())
                return false;
        }
    }
    return true;
}

bool Battle::freshUnits() {
    m_groupPlans = m_built.groupPlans;
    m_speedGroups = m_built.speedGroups;
    for (SideUnits& sd : m_sides) {
        std::uint32_t slotCount = 0;
        for (CombatGroup& g : sd.groups) {
            g.alive = g.count;
            g.fired = 0;
            slotCount = g.base + g.count;
        }
        if (!(m_doubleExact ? fillUnits<float>(sd, slotCount) : fillUnits<double>(sd, slotCount)))
            return false;
        sd.living.reset(
            static_cast<std::uint32_t>(sd.groups.size()),
            [&sd](std::uint32_t g) { return sd.groups[g].count; },
            [&sd](std::uint32_t g) { return sd.groups[g].base; });
        sd.frontGroup = 0;
        sd.changed = false;
    }
    return true;
}

bool Battle::builtFor() const {
    const auto same = [](const Technology& a, const Technology& b) {
        return a.attack == b.attack && a.hull == b.hull && a.shield == b.shield &&
               a.drive1 == b.drive1 && a.drive2 == b.drive2 && a.drive3 == b.drive3;
    };
    return m_built.valid && same(m_built.tech.attacker, tech.attacker) &&
           same(m_built.tech.defender, tech.defender) && m_built.attackerCounts == attackerCounts &&
           m_built.defenderCounts == defenderCounts;
}

void Battle::buildUnits() {
    m_built.valid = false;
    // Both sides' groups first: their values decide the kind of every unit.
    buildSideGroups(1);
    buildSideGroups(2);
    m_doubleExact = exactInDouble();
    for (int s = 1; s <= 2; ++s) {
        SideUnits& sd = side(s);
        const SideUnits& other = side(3 - s);
        for (CombatGroup& g : sd.groups) {
            g.rapidOn.fill(0);
            for (std::size_t t = 0; t < other.groups.size(); ++t)
                g.rapidOn[t] = static_cast<std::uint32_t>(
                    g.rapid[static_cast<std::size_t>(other.groups[t].type)]);
        }
        sd.smallDome.setFull(unitShield(kSmallDomeType, s, tech));
        sd.largeDome.setFull(unitShield(kLargeDomeType, s, tech));
        for (CombatGroup& g : sd.groups) {
            if (m_doubleExact) {
                g.findSurvivalHulls<double>();
            } else {
                g.findSurvivalHulls<Extended>();
            }
        }
        // Each speed group's groups of this side: the groups stand in falling order of speed.
        auto& ranges = m_groupsBySpeed[static_cast<std::size_t>(s - 1)];
        ranges.assign(m_speedGroups.size(), {0, 0});
        for (std::size_t sg = 0; sg < m_speedGroups.size(); ++sg) {
            auto first = static_cast<std::uint32_t>(sd.groups.size());
            std::uint32_t end = 0;
            for (std::uint32_t g = 0; g < sd.groups.size(); ++g) {
                if (sd.groups[g].speedIndex == sg) {
                    first = std::min(first, g);
                    end = g + 1;
                }
            }
            ranges[sg] = {end > 0 ? first : 0, end};
        }
    }
    m_built.groupPlans = m_groupPlans;
    m_built.speedGroups = m_speedGroups;
    if (!freshUnits()) {
        abandonSetUp();
        return;
    }
    m_built.tech = tech;
    m_built.attackerCounts = attackerCounts;
    m_built.defenderCounts = defenderCounts;
    m_built.valid = true;
}

bool SideUnits::hasDomes() const {
    for (const CombatGroup& g : groups) {
        if ((g.speed == kSmallDomeSpeed || g.speed == kLargeDomeSpeed) && g.alive > 0)
            return true;
    }
    return false;
}

std::size_t Battle::unitsAlive(int s) const {
    return side(s).living.total();
}

std::array<std::int32_t, kTypeCount + 1> Battle::survivors(int s) const {
    std::array<std::int32_t, kTypeCount + 1> left{};
    for (const CombatGroup& g : side(s).groups) {
        left[static_cast<std::size_t>(g.type)] += static_cast<std::int32_t>(g.alive);
    }
    return left;
}

void Battle::trimMemory(std::size_t keepBytes) {
    const auto trim = [keepBytes](auto& v) {
        using V = std::remove_reference_t<decltype(v)>;
        const bool release = v.capacity() * sizeof(typename V::value_type) > keepBytes;
        if (release)
            V{}.swap(v);
        v.clear();
        return release;
    };
    // The groups and their values stay for the next battle of the same set-up unless their own
    // buffers go; the units are set up afresh anyway.
    bool keep = m_built.valid;
    for (SideUnits& sd : m_sides) {
        for (CombatGroup& g : sd.groups)
            g.alive = g.fired = 0;
        if (sd.groups.capacity() * sizeof(CombatGroup) > keepBytes) {
            trim(sd.groups);
            keep = false;
        }
        trim(sd.cells.units<float>());
        trim(sd.cells.units<double>());
        sd.living.reset(0, [](std::uint32_t) { return 0u; });
        sd.frontGroup = 0;
    }
    trim(m_groupPlans);
    trim(m_speedGroups);
    if (!keep) {
        for (SideUnits& sd : m_sides)
            sd.groups.clear();
        m_built = BuiltFor{};
    }
}

}  // namespace tavrel
