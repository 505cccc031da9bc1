#include "engine/battle.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#if defined(__AVX512F__)
#include <immintrin.h>
#endif

#include "engine/textnum.h"

namespace tavrel {

namespace {

// Domes have no row or column in the rapid-fire table: a pair with a dome on either end never
// earns another shot, and no draw is made for it.
std::int32_t rapidFireEntry(int firing, int hit) {
    if (firing > kRapidFireTypes || hit > kRapidFireTypes)
        return 0;
    return rapidFire[firing][hit];
}

// Whether a dome draws the shot: the share of its full shield still standing, in percent, is at
// least the draw r. A side whose shield level makes the full shield 0 or negative has domes
// without a shield: they count as 0 %, like a worn-down dome, instead of dividing by zero or
// turning a negative shield into a full one.
bool domeDraws(double shield, double full, std::uint32_t r) {
    if (!(full > 0))
        return r == 0;
    // 100 x shield is exact in extended precision, so a full shield gives exactly 100.
    if (shield == full)
        return true;
    return 100.0L * static_cast<Extended>(shield) / static_cast<Extended>(full) >= r;
}

constexpr std::uint32_t kNoTarget = ~std::uint32_t{0};

}  // namespace

void* Battle::allocateUnits(std::size_t bytes) {
    if (bytes < kHugePage)
        return ::operator new(bytes);
    void* p = ::operator new (bytes, std::align_val_t{kHugePage});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);  // a hint only
#endif
    return p;
}

void Battle::releaseUnits(void* p, std::size_t bytes) {
    if (bytes < kHugePage) {
        ::operator delete(p);
    } else {
        ::operator delete (p, std::align_val_t{kHugePage});
    }
}

template <class Real>
void Battle::damage(double attack, const Cell& cell, Real& shield, double& hull) {
    shield = cell.shield;
    hull = cell.br;
    if (attack >= cell.shield) {
        hull = static_cast<double>((static_cast<Real>(hull) - attack) + shield);
        shield = 0;
    } else {
        shield -= attack;
    }
}

template <class Real>
Real Battle::restoredShield(Real shield, const Group& g) {
    if (shield > 0)
        shield += static_cast<Real>(g.shieldBonus);
    if (shield > g.shield)
        shield = g.shield;
    return shield;
}

template <class Real, class ExplosionDraw>
bool Battle::strike(double attack, Cell& cell, const Group& tg, ExplosionDraw explosionDraw) {
    // 1. Damage: the shield takes the shot first, the hull what passes it.
    Real shield = 0;
    double hull = 0;
    damage(attack, cell, shield, hull);
    // 2. The explosion test, after every hit; no draw once the hull is gone. It is made for
    //    every hit rather than only below safeHull: a comparison whose outcome is a coin toss
    //    costs more as a branch than the test does.
    if (hull <= 0)
        return true;
    const std::uint32_t r = explosionDraw() + 1;
    if (tg.survivalKnown ? hull < tg.survivalHulls[r] : r > hullShare<Real>(hull, tg.br))
        return true;
    // 3. A survivor's shield gains a hundredth of its full value while it still stands.
    cell.shield = static_cast<double>(restoredShield(shield, tg));
    cell.br = hull;
    return false;
}

template <class Real>
double Battle::hullShare(double hull, double br) {
    return static_cast<double>(Real{100} * hull / static_cast<Real>(br));
}

template <class Real>
void Battle::Group::findSurvivalHulls() {
    // The share only grows with the hull when the full hull is positive, so for each draw r the
    // hulls that survive it start at one value: the share of r x full / 100 is r give or take a
    // rounding, and a few steps to the neighbouring doubles find where it starts exactly.
    survivalKnown = false;
    if (!(br > 0) || !std::isfinite(br))
        return;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (std::uint32_t r = 1; r <= explodeBound; ++r) {
        double h = static_cast<double>(r) * br / 100.0;
        for (int step = 0; step < 64 && h > 0 && hullShare<Real>(std::nextafter(h, 0.0), br) >= r;
             ++step)
            h = std::nextafter(h, 0.0);
        for (int step = 0; step < 64 && h < kInf && hullShare<Real>(h, br) < r; ++step)
            h = std::nextafter(h, kInf);
        const bool exact = hullShare<Real>(h, br) >= r &&
                           (h == 0 || hullShare<Real>(std::nextafter(h, 0.0), br) < r);
        if (!exact)
            return;  // left to the division
        survivalHulls[r] = h;
    }
    survivalKnown = true;
}

bool Battle::wholeValues() const {
    // With attacks of at least 0 a hit never raises a hull, so every shield and hull stays
    // between -2^41 and 2^41 when the full values, attacks and shield gains are whole numbers
    // within 2^40. Then each sum and difference of a shot, and 100 x hull, is a whole number
    // that double holds exactly, and exact results are the same in either precision. The hull
    // share 100 x hull / full is rounded, once in double and twice on the way through extended
    // precision, but it is only compared with a whole draw r <= 50: a share that is not whole
    // is at least 1 / |full| > 2^-40 away from r, beyond where either rounding could reach r,
    // so both roundings compare alike.
    constexpr double kLimit = 0x1p40;
    const auto whole = [](double v) { return std::trunc(v) == v && std::fabs(v) <= kLimit; };
    for (const Side& sd : m_sides) {
        for (const Group& g : sd.groups) {
            if (!(g.attack >= 0) || !whole(g.attack) || !whole(g.shield) || !whole(g.br) ||
                !whole(static_cast<double>(g.shieldBonus)) ||
                static_cast<Extended>(static_cast<double>(g.shieldBonus)) != g.shieldBonus) {
                return false;
            }
        }
    }
    return true;
}

std::uint32_t DrawScript::below(std::uint32_t n) {
    m_bounds.push_back(n);
    const std::size_t i = m_bounds.size() - 1;
    if (m_raise != nullptr && i == m_raiseAt)
        m_raise->store(true, std::memory_order_relaxed);
    if (i >= m_script.size())
        return m_after < n ? m_after : n - 1;
    if (m_script[i] >= n) {
        throw std::logic_error("scripted draw " + std::to_string(i) + " is " +
                               std::to_string(m_script[i]) + ", not below " + std::to_string(n));
    }
    return m_script[i];
}

void Battle::buildGroups() {
    // 1. Start afresh.
    m_speedList.clear();
    m_cfList.clear();
    // 2. One group per side and type present, side 1 first, types in order.
    for (int side = 1; side <= 2; ++side) {
        const auto& ships = side == 1 ? ships1 : ships2;
        for (int type = 1; type <= kTypeCount; ++type) {
            if (ships[type] >= 1) {
                m_cfList.push_back({ships[type], side, type, getSpeed(type, side, tech)});
            }
        }
    }
    // 3. Selection sort, fastest first; the exchanges decide the order among equal speeds.
    for (std::size_t i = 0; i + 1 < m_cfList.size(); ++i) {
        std::size_t best = i;
        for (std::size_t j = i + 1; j < m_cfList.size(); ++j) {
            if (m_cfList[j].speed > m_cfList[best].speed)
                best = j;
        }
        if (best != i)
            std::swap(m_cfList[i], m_cfList[best]);
    }
    // 4. Speed groups in the order of the sorted groups.
    for (const TCF& cf : m_cfList) {
        std::int32_t k = findSpeed(cf.speed);
        if (k == -1) {
            m_speedList.push_back({cf.speed, 0, 0, 0});
            k = static_cast<std::int32_t>(m_speedList.size() - 1);
        }
        TSpeed& sg = m_speedList[static_cast<std::size_t>(k)];
        sg.count += cf.count;
        (cf.flotid == 1 ? sg.count1 : sg.count2) += cf.count;
    }
}

std::int32_t Battle::findSpeed(std::int32_t speed) const {
    for (std::size_t i = 0; i < m_speedList.size(); ++i) {
        if (m_speedList[i].speed == speed)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

void Battle::buildFleets() {
    for (int s = 1; s <= 2; ++s) {
        Side& sd = side(s);
        sd.groups.clear();
        // 1. One group per combat group of the side, each starting on a fresh 64-slot word so
        //    that a slot's word names its group.
        std::uint64_t slot = 0;
        for (const TCF& cf : m_cfList) {
            if (cf.flotid != s)
                continue;
            Group g;
            g.type = cf.shipid;
            g.speed = cf.speed;
            g.speedIndex = static_cast<std::uint32_t>(findSpeed(cf.speed));
            g.attack = getAttack(cf.shipid, s, tech);
            g.shield = getShield(cf.shipid, s, tech);
            g.br = getBr(cf.shipid, s, tech);
            g.shieldBonus = static_cast<Extended>(roundHalfEven(g.shield / 100.0L));
            g.explodeBound = cf.shipid <= 15 ? 50 : 30;
            // p = 100 x hull / full is at least the largest explosion draw above this hull, with
            // a margin far beyond the rounding error of the division.
            g.safeHull = g.br > 0 ? g.br * g.explodeBound / 100.0 * (1 + 1e-9)
                                  : std::numeric_limits<double>::infinity();
            for (int t = 1; t <= kTypeCount; ++t)
                g.rapid[t] = rapidFireEntry(cf.shipid, t);
            slot = (slot + 63) / 64 * 64;
            g.begin = static_cast<std::uint32_t>(slot);
            slot += static_cast<std::uint64_t>(cf.count);
            // The counts travel in signed 32-bit fields; a side beyond that is refused.
            if (slot > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                throw std::length_error("too many units on one side of a battle");
            }
            g.end = static_cast<std::uint32_t>(slot);
            g.alive = static_cast<std::uint32_t>(cf.count);
            sd.groups.push_back(g);
        }
        // 2. Fresh units and the bitmap over them.
        const auto slotCount = static_cast<std::uint32_t>(slot);
        sd.cells.assign(slotCount, Cell{});
        sd.alive.resize(slotCount);
        sd.wordGroup.assign(slotCount / 64 + 1, 0);
        for (std::size_t gi = 0; gi < sd.groups.size(); ++gi) {
            const Group& g = sd.groups[gi];
            std::fill(sd.cells.begin() + g.begin, sd.cells.begin() + g.end, Cell{g.shield, g.br});
            sd.alive.setAliveRange(g.begin, g.end);
        }
        sd.alive.rebuild();
        sd.mapWords();
        sd.smallDomeFull = getShield(22, s, tech);
        sd.largeDomeFull = getShield(23, s, tech);
        sd.frontSlot = 0;
    }
    m_wholeValues = wholeValues();
    for (Side& sd : m_sides) {
        for (Group& g : sd.groups) {
            if (m_wholeValues) {
                g.findSurvivalHulls<double>();
            } else {
                g.findSurvivalHulls<Extended>();
            }
        }
    }
}

void Battle::Side::mapWords() {
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const Group& g = groups[gi];
        const std::uint32_t lastWord = g.end > g.begin ? (g.end - 1) / 64 : g.begin / 64;
        for (std::uint32_t w = g.begin / 64; w <= lastWord; ++w) {
            wordGroup[w] = static_cast<std::uint8_t>(gi);
        }
    }
}

#if defined(__AVX512F__)
namespace {
// The vector lanes of the units picked by a 4-bit mask: two lanes, shield and hull, per unit.
constexpr auto kPairLanes = [] {
    std::array<__mmask8, 16> lanes{};
    for (unsigned m = 0; m < 16; ++m) {
        for (unsigned i = 0; i < 4; ++i) {
            if ((m >> i) & 1)
                lanes[m] = static_cast<__mmask8>(lanes[m] | (3u << (2 * i)));
        }
    }
    return lanes;
}();
}  // namespace
#endif

void Battle::Side::compact() {
    // Units only move towards the front, so one forward pass can copy in place; every survivor's
    // shield is restored on the way.
    std::uint32_t next = 0;
    for (Group& g : groups) {
        const std::uint32_t begin = (next + 63) / 64 * 64;
        std::uint32_t dst = begin;
        for (std::uint32_t w = g.begin / 64; g.end > g.begin && w <= (g.end - 1) / 64; ++w) {
            std::uint64_t bits = alive.word(w);
#if defined(__AVX512F__)
            // Four units at a time: the survivors among them packed to the front of one vector
            // store, with their shields restored. A store writes four units' room, but never
            // beyond the four just read, so nothing still to be read is overwritten.
            static_assert(sizeof(Cell) == 2 * sizeof(double));
            if (w * 64 + 64 <= cells.size()) {
                const __m512d full = _mm512_set1_pd(g.shield);
                for (std::uint32_t j = 0; j < 64 && bits != 0; j += 4, bits >>= 4) {
                    const auto four = static_cast<std::uint32_t>(bits & 15);
                    if (four == 0)
                        continue;
                    const __m512d units = _mm512_loadu_pd(&cells[w * 64 + j].shield);
                    const __m512d packed = _mm512_maskz_compress_pd(kPairLanes[four], units);
                    _mm512_storeu_pd(&cells[dst].shield, _mm512_mask_blend_pd(0x55, packed, full));
                    dst += static_cast<std::uint32_t>(std::popcount(four));
                }
                continue;
            }
#endif
            while (bits != 0) {
                const std::uint32_t src =
                    w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
                bits &= bits - 1;
                cells[dst] = Cell{g.shield, cells[src].br};
                ++dst;
            }
        }
        g.begin = begin;
        g.end = dst;
        next = dst;
    }
    alive.clearAll();
    for (const Group& g : groups)
        alive.setAliveRange(g.begin, g.end);
    alive.rebuild();
    mapWords();
    frontSlot = 0;
}

std::size_t Battle::flotSize(int s) const {
    return side(s).alive.size();
}

TFlotItem Battle::flotItem(int s, std::size_t pos) const {
    const Side& sd = side(s);
    if (pos >= sd.alive.size())
        throw std::out_of_range("no unit at this position");
    const std::uint32_t slot = sd.alive.select(static_cast<std::uint32_t>(pos));
    const Group& g = sd.groups[sd.wordGroup[slot / 64]];
    return TFlotItem{g.speed, g.type, g.attack, sd.cells[slot].shield, sd.cells[slot].br};
}

std::array<std::int32_t, kTypeCount + 1> Battle::survivors(int s) const {
    std::array<std::int32_t, kTypeCount + 1> left{};
    for (const Group& g : side(s).groups) {
        left[static_cast<std::size_t>(g.type)] += static_cast<std::int32_t>(g.alive);
    }
    return left;
}

BattleResult Battle::simulate(Random& rng, const BattleControl& control) {
    return run(rng, control);
}

BattleResult Battle::simulate(DrawScript& draws, const BattleControl& control) {
    return run(draws, control);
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

template <class Draws>
BattleResult Battle::run(Draws& draws, const BattleControl& control) {
    // 1. Set up afresh. Without anything to publish or watch no shot count ever reaches the
    //    next checkpoint.
    m_shots = 0;
    m_stopped = false;
    m_control = &control;
    const bool watched = control.stop != nullptr || control.shots != nullptr;
    m_nextCheck = watched ? 0 : ~std::uint64_t{0};
    m_speedList.clear();
    buildGroups();
    buildFleets();
    // 2. Up to ten rounds; only a decided battle stops early.
    BattleResult result;
    for (result.rounds = 1;; ++result.rounds) {
        if (control.round != nullptr)
            control.round->store(result.rounds, std::memory_order_relaxed);
        if (watched && checkpoint())
            break;
        fightRound(draws);
        if (m_stopped)
            break;
        result.outcome = static_cast<Outcome>(regenShields());
        if (result.outcome != Outcome::Draw || result.rounds == 10)
            break;
    }
    result.stopped = m_stopped;
    if (control.shots != nullptr)
        control.shots->store(m_shots, std::memory_order_relaxed);
    m_control = nullptr;
    return result;
}

void Battle::trimMemory(std::size_t keepBytes) {
    const auto trim = [keepBytes](auto& v) {
        using V = std::remove_reference_t<decltype(v)>;
        if (v.capacity() * sizeof(typename V::value_type) > keepBytes)
            V{}.swap(v);
        v.clear();
    };
    for (Side& sd : m_sides) {
        trim(sd.groups);
        trim(sd.cells);
        trim(sd.wordGroup);
        sd.alive.trimMemory(keepBytes);
        sd.frontSlot = 0;
    }
    trim(m_cfList);
    trim(m_speedList);
}

template <class Draws>
std::uint32_t Battle::chooseTarget(Side& sd, Draws& draws) {
    const std::uint32_t n = sd.alive.size();
    if (n == 0)
        return kNoTarget;
    // 1. Domes are tried only at the first two places of the list.
    sd.frontSlot = sd.alive.nextAlive(sd.frontSlot, sd.alive.slotCount());
    const std::uint32_t first = sd.frontSlot;
    const std::size_t gi0 = sd.wordGroup[first / 64];
    const Group& g0 = sd.groups[gi0];
    if (g0.speed == kLargeDomeSpeed) {
        const auto r = draws.below(101);
        if (domeDraws(sd.cells[first].shield, sd.largeDomeFull, r))
            return first;
    }
    if (g0.speed == kSmallDomeSpeed) {
        const auto r = draws.below(101);
        if (domeDraws(sd.cells[first].shield, sd.smallDomeFull, r))
            return first;
    }
    if (n >= 2) {
        std::size_t gi1 = gi0;
        if (g0.alive < 2) {
            do {
                ++gi1;
            } while (sd.groups[gi1].alive == 0);
        }
        if (sd.groups[gi1].speed == kSmallDomeSpeed) {
            const auto r = draws.below(101);
            const std::uint32_t second = sd.alive.select(1);
            if (domeDraws(sd.cells[second].shield, sd.smallDomeFull, r))
                return second;
        }
    }
    // 2. Otherwise any living unit, uniformly.
    return sd.alive.select(draws.below(n));
}

[[gnu::always_inline]] inline void Battle::remove(Side& def, std::size_t defIndex, Group& tg,
                                                  std::uint32_t slot) {
    def.alive.erase(slot);
    --tg.alive;
    TSpeed& gs = m_speedList[tg.speedIndex];
    --gs.count;
    --(defIndex == 1 ? gs.count2 : gs.count1);
}

template <class Draws>
bool Battle::hit(const Group& shooter, Side& def, std::size_t defIndex, std::uint32_t pos,
                 Draws& draws) {
    Group& tg = def.groups[def.wordGroup[pos / 64]];
    Cell& cell = def.cells[pos];
    // 1. Damage and the explosion test; a survivor keeps its new state.
    const auto explosionDraw = [&] { return draws.below(tg.explodeBound); };
    const bool destroyed = m_wholeValues
                               ? strike<double>(shooter.attack, cell, tg, explosionDraw)
                               : strike<Extended>(shooter.attack, cell, tg, explosionDraw);
    // 2. A destroyed unit leaves its list at once.
    if (destroyed)
        remove(def, defIndex, tg, pos);
    // 3. Rapid fire on the type hit, destroyed or not.
    const std::int32_t v = shooter.rapid[static_cast<std::size_t>(tg.type)];
    if (v < 2)
        return false;
    return draws.below(static_cast<std::uint32_t>(v)) + 1 < static_cast<std::uint32_t>(v);
}

template <class Draws>
bool Battle::fireTurn(std::size_t f, std::uint32_t cursor, const Group& shooter, Draws& draws) {
    Side& def = m_sides[f ^ 1];
    for (;;) {
        if (m_shots >= m_nextCheck && checkpoint()) [[unlikely]]
            return false;
        const std::uint32_t pos = chooseTarget(def, draws);
        if (pos == kNoTarget)
            return false;
        ++m_shots;
        if constexpr (requires { draws.shot(1, std::size_t{}, std::size_t{}); }) {
            draws.shot(static_cast<int>(f + 1), m_sides[f].alive.rank(cursor), def.alive.rank(pos));
        }
        if (!hit(shooter, def, f ^ 1, pos, draws))
            return true;
    }
}

namespace {

// A shot still to come as the look-ahead sees it: what it expects the shot to draw and hit.
// Each draw is kept with its bound and the words it used, so that the real shot can take it
// over when it makes the same draw at the same place.
struct Foreseen {
    std::uint64_t at = 0;                               // generator position of its target draw
    std::uint32_t shooter = 0, group = 0;               // the unit firing it and its group
    std::uint32_t units = 0, k = 0, kWords = 0;         // the target draw: bound, value, words
    std::uint32_t explodeBound = 0, r = 0, rWords = 0;  // the explosion draw; rWords 0: none
    std::uint32_t rapidBound = 0, rapid = 0, rapidWords = 0;  // the rapid-fire draw; 0: none
    std::uint32_t slot = 0;      // a target candidate, close to the real target
    std::uint32_t rank = 0;      // living units before that slot when it was found
    std::uint32_t killMark = 0;  // units destroyed in this stretch by then
    bool sure = false;           // expected to destroy its target whatever the target's state
    bool again = false;          // expected to let the shooter fire again
};

// Shots foreseen at most; the ring is refilled half at a time (fireAhead, step 2).
constexpr std::uint32_t kLookAhead = 8;
// Units destroyed recently, newest last; enough for every loss while a forecast waits.
constexpr std::uint32_t kKillLog = 16;
static_assert(kLookAhead <= kKillLog && (kKillLog & (kKillLog - 1)) == 0);
static_assert(kLookAhead <= 16, "the pending kills of the ring are counted in a 16-bit mask");
constexpr std::uint32_t kRingMask = (1u << kLookAhead) - 1;

// Set bits of a 16-bit mask, also where the machine has no popcount instruction.
std::uint32_t popcount16(std::uint32_t x) {
#if defined(__POPCNT__)
    return static_cast<std::uint32_t>(__builtin_popcount(x));
#else
    x = x - ((x >> 1) & 0x5555);
    x = (x & 0x3333) + ((x >> 2) & 0x3333);
    x = (x + (x >> 4)) & 0x0F0F;
    return (x + (x >> 8)) & 0x1F;
#endif
}

// Refills the ring of forecasts once half of it is used, in one batch: back to back, the
// forecasts' searches (run by `search` at the end) do not wait for one another, where one per
// shot would each wait behind a whole shot.
template <class Entry, class Forecast, class Search>
[[gnu::always_inline]] inline void topUp(std::array<Entry, kLookAhead>& ring, std::uint32_t head,
                                         std::uint32_t& tail, Forecast forecast, Search search) {
    if (tail - head > kLookAhead / 2)
        return;
    while (tail - head < kLookAhead && forecast(ring[tail % kLookAhead]))
        ++tail;
    search();
}

// The k-th living unit, found from a candidate slot that had `rank` living units before it when
// `killMark` units had been destroyed: those destroyed since then that lay before it are taken
// off. Most targets are the candidate or a neighbour in its 64-slot word; a search finds the
// others.
[[gnu::always_inline]] inline std::uint32_t locateFrom(
    const AliveSet& alive, const std::array<std::uint32_t, kKillLog>& killLog, std::uint32_t kills,
    std::uint32_t k, std::uint32_t slot, std::uint32_t rank, std::uint32_t killMark) {
    std::uint32_t before = rank;
    for (std::uint32_t i = killMark; i != kills; ++i)
        before -= killLog[i % kKillLog] < slot ? 1u : 0u;
    const std::uint64_t bits = alive.word(slot / 64);
    const std::uint32_t bit = slot % 64;
    if (const std::uint32_t further = k - before; k >= before && further < 4) {
        // The living unit `further` places on from the first at or after the candidate.
        std::uint64_t ahead = bits >> bit;
        for (std::uint32_t j = 0; j < further; ++j)
            ahead &= ahead - 1;
        if (ahead != 0)
            return slot + static_cast<std::uint32_t>(std::countr_zero(ahead));
    } else if (before - k == 1) {
        // The last living unit before the candidate.
        const std::uint64_t behind = bits & ((std::uint64_t{1} << bit) - 1);
        if (behind != 0)
            return slot - bit + 63 - static_cast<std::uint32_t>(std::countl_zero(behind));
    }
    return alive.selectNear(k, slot);
}

// A forecast's target candidate once select() has found the k-th living unit: units the
// forecast destroys before this shot still stand in the bitmap, so the target is about as many
// living units further on as there are such kills (the `waiting` pending ones from pendingHead
// on) up to here. They are counted without a branch on each of them. Gives the candidate's rank.
[[gnu::always_inline]] inline std::uint32_t stepPastPending(
    const AliveSet& alive, const std::array<std::uint32_t, kLookAhead>& pending,
    std::uint32_t pendingHead, std::uint32_t waiting, std::uint32_t k, std::uint32_t& slot) {
    if (waiting == 0)
        return k;
    const std::uint32_t run = (1u << waiting) - 1;
    const std::uint32_t first = pendingHead % kLookAhead;
    const std::uint32_t mask = ((run << first) | (run >> (kLookAhead - first))) & kRingMask;
    std::uint32_t before = 0;
    for (std::uint32_t i = 0; i < kLookAhead; ++i)
        before |= static_cast<std::uint32_t>(pending[i] <= slot) << i;
    const std::uint32_t skip = popcount16(mask & before);
    if (skip == 0)
        return k;
    const std::uint32_t rank = std::min(k + skip, alive.size() - 1);
    slot = alive.selectNear(rank, slot);
    return rank;
}

}  // namespace

template <class Draws>
bool Battle::fireRest(std::size_t f, std::uint32_t cursor, std::uint32_t limit, std::size_t gi,
                      Draws& draws) {
    Side& att = m_sides[f];
    if constexpr (std::is_same_v<Draws, Random>) {
        if (!m_sides[f ^ 1].hasDomes()) {
            const int lean = m_wholeValues ? fireLean<double>(f, cursor, limit, gi, draws)
                                           : fireLean<Extended>(f, cursor, limit, gi, draws);
            if (lean >= 0)
                return lean == 1;
            return m_wholeValues ? fireAhead<double>(f, cursor, limit, gi, draws)
                                 : fireAhead<Extended>(f, cursor, limit, gi, draws);
        }
    }
    for (cursor = att.alive.nextAlive(cursor, limit); cursor < limit;
         cursor = att.alive.nextAlive(cursor + 1, limit)) {
        while (att.groups[gi].end <= cursor)
            ++gi;
        if (!fireTurn(f, cursor, att.groups[gi], draws))
            return false;
        if constexpr (std::is_same_v<Draws, Random>) {
            // A dome that takes every shot of this group and comes out of each unchanged leaves
            // nothing to the group's other units but their draws.
            const std::uint32_t end = std::min(att.groups[gi].end, limit);
            if (cursor + 1 < end && unchangedDome(att.groups[gi], m_sides[f ^ 1])) {
                const Side& def = m_sides[f ^ 1];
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

bool Battle::unchangedDome(const Group& shooter, Side& def) const {
    if (def.alive.size() == 0)
        return false;
    // 1. The first unit is a dome at its full shield, so its test draws every shot.
    def.frontSlot = def.alive.nextAlive(def.frontSlot, def.alive.slotCount());
    const Group& dome = def.groups[def.wordGroup[def.frontSlot / 64]];
    const double full = dome.speed == kLargeDomeSpeed   ? def.largeDomeFull
                        : dome.speed == kSmallDomeSpeed ? def.smallDomeFull
                                                        : 0;
    const Cell& cell = def.cells[def.frontSlot];
    if (!(full > 0) || cell.shield != full)
        return false;
    // 2. No rapid fire, and a hit leaves shield and hull as they were, above any explosion.
    if (shooter.rapid[static_cast<std::size_t>(dome.type)] >= 2)
        return false;
    Extended shield = 0;
    double hull = 0;
    damage(shooter.attack, cell, shield, hull);
    return hull > 0 && hull >= dome.safeHull && hull == cell.br &&
           static_cast<double>(restoredShield(shield, dome)) == cell.shield;
}

template <class Real>
int Battle::fireLean(std::size_t f, std::uint32_t cursor, std::uint32_t limit, std::size_t gi,
                     Random& generator) {
    // The common stretch: no shot of it can earn rapid fire, and to each shooter group every
    // target group that still has units reacts alike (destroyed outright by any hit, or tested
    // for explosion with one bound). Then a shot draws its target, and its explosion test when
    // the hull is left above 0, and nothing else; which unit fires matters only through its
    // group's attack, and the shots of each group are counted in advance. Every real draw is
    // still made as the plain path makes it; a forecast of the coming targets, read from the
    // generator's next words, only gives each search a candidate close to the answer and
    // fetches the unit early.
    Side& att = m_sides[f];
    Side& def = m_sides[f ^ 1];
    // 1. The plan: the shots of each shooter group, and what they do. -1 when this is not such
    //    a stretch.
    struct Shooters {
        double attack = 0;
        std::uint32_t shots = 0;
        bool sure = false;  // every hit destroys its target without an explosion draw
    };
    std::array<Shooters, kTypeCount> plan{};
    std::uint32_t groups = 0;
    for (std::size_t g = gi; g < att.groups.size() && att.groups[g].begin < limit; ++g) {
        const Group& shooter = att.groups[g];
        bool first = true, sure = false;
        std::uint32_t bound = 0;
        for (const Group& tg : def.groups) {
            if (tg.alive == 0)
                continue;
            const bool kills = shooter.attack >= tg.shield &&
                               (static_cast<Extended>(tg.br) - shooter.attack) + tg.shield <= 0;
            if (shooter.rapid[static_cast<std::size_t>(tg.type)] >= 2)
                return -1;
            if (first) {
                sure = kills;
                bound = tg.explodeBound;
                first = false;
            } else if (kills != sure || (!sure && tg.explodeBound != bound)) {
                return -1;
            }
        }
        const std::uint32_t from = std::max(cursor, shooter.begin);
        const std::uint32_t to = std::min(shooter.end, limit);
        plan[groups++] = {shooter.attack, from < to ? att.alive.rank(to) - att.alive.rank(from) : 0,
                          sure};
    }

    Random draws = generator;  // a local copy, which no store through another object aliases
    AliveSet& alive = def.alive;
    Cell* const cells = def.cells.data();
    Group* const targets = def.groups.data();
    const std::uint8_t* const wordGroup = def.wordGroup.data();
    const bool oneGroup = def.groups.size() == 1;

    // A shot still to come: the generator position of its target draw, the draw as the
    // forecast expects it, and the target candidate it gives.
    struct Coming {
        std::uint64_t at = 0;
        std::uint32_t k = 0;         // the target draw, with the foreseen kills done
        std::uint32_t slot = 0;      // a target candidate, close to the real target
        std::uint32_t rank = 0;      // living units before that slot when it was found
        std::uint32_t killMark = 0;  // units destroyed in this stretch by then
        bool sure = false;
    };
    std::array<Coming, kLookAhead> ring;
    std::uint32_t head = 0, tail = 0;
    std::array<std::uint32_t, kLookAhead> pending{};  // targets of the foreseen kills, in order
    std::uint32_t pendingHead = 0, pendingTail = 0;
    std::array<std::uint32_t, kKillLog> killLog{};  // slots destroyed, by kill count
    std::uint32_t kills = 0;
    std::uint32_t g = 0, left = groups > 0 ? plan[0].shots : 0;  // the real shots' group
    std::uint32_t fG = 0, fLeft = 0;                             // the forecast's
    std::uint64_t fAt = 0;
    std::array<Coming*, kLookAhead> waitingSearch{};
    std::array<std::uint32_t, kLookAhead> waitingKills{};  // foreseen kills pending then
    std::uint32_t searches = 0;

    // 2. A forecast one shot further; false when it cannot be made yet.
    auto forecast = [&](Coming& c) {
        while (fLeft == 0) {
            if (++fG >= groups)
                return false;
            fLeft = plan[fG].shots;
        }
        const std::uint32_t n = alive.size();
        const std::uint32_t waiting = pendingTail - pendingHead;
        if (waiting >= n)
            return false;
        std::uint64_t at = fAt;
        c.at = at;
        if (!draws.peekBelow(n - waiting, at, c.k))
            return false;
        // An explosion draw (a bound of 30 or 50) takes one word but for about one draw in 10^8.
        c.sure = plan[fG].sure;
        if (!c.sure)
            ++at;
        c.killMark = kills;
        fAt = at;
        --fLeft;
        waitingSearch[searches] = &c;
        waitingKills[searches++] = waiting;
        if (c.sure)
            pending[pendingTail++ % kLookAhead] = 0;  // its slot follows from the search
        return true;
    };
    // 3. The searches of a batch, four side by side; then each candidate steps past the
    //    foreseen kills before it, and its unit is fetched.
    auto search = [&] {
        for (std::uint32_t i = 0; i < searches; i += 4) {
            std::array<std::uint32_t, 4> k{};
            for (std::uint32_t j = 0; j < 4 && i + j < searches; ++j)
                k[j] = waitingSearch[i + j]->k;
            alive.selectMany(k);
            for (std::uint32_t j = 0; j < 4 && i + j < searches; ++j)
                waitingSearch[i + j]->slot = k[j];
        }
        std::uint32_t kill = pendingTail;
        for (std::uint32_t i = searches; i-- > 0;)
            kill -= waitingSearch[i]->sure ? 1u : 0u;
        for (std::uint32_t i = 0; i < searches; ++i) {
            Coming& c = *waitingSearch[i];
            c.rank = stepPastPending(alive, pending, pendingHead, waitingKills[i], c.k, c.slot);
            __builtin_prefetch(cells + c.slot, 1);
            if (c.sure)
                pending[kill++ % kLookAhead] = c.slot;
        }
        searches = 0;
    };

    // 4. The real shots.
    bool more = true;
    for (;;) {
        if (m_shots >= m_nextCheck && checkpoint()) [[unlikely]] {
            more = false;
            break;
        }
        while (left == 0) {
            if (++g >= groups)
                break;
            left = plan[g].shots;
        }
        if (g >= groups)
            break;
        const std::uint32_t units = alive.size();
        if (units == 0) {
            more = false;  // the other side is gone: the round is over
            break;
        }
        std::uint32_t pos = 0;
        bool sure = false;
        if (head != tail && ring[head % kLookAhead].at == draws.position()) {
            topUp(ring, head, tail, forecast, search);
            const Coming& c = ring[head++ % kLookAhead];
            pos = locateFrom(alive, killLog, kills, draws.below(units), c.slot, c.rank, c.killMark);
            sure = c.sure;
        } else {
            // The forecast missed this shot, or none could be made: the shot searches directly,
            // and its unit is fetched before the forecasts of the shots after it are made, so
            // that the fetch overlaps them.
            head = tail = pendingHead = pendingTail = 0;
            pos = alive.select(draws.below(units));
            __builtin_prefetch(cells + pos, 1);
            sure = plan[g].sure;
            if (sure)
                pending[pendingTail++ % kLookAhead] = pos;
            fG = g;
            fLeft = left - 1;
            fAt = draws.position() + (sure ? 0 : 1);
            topUp(ring, head, tail, forecast, search);
        }
        // With a single target group its values need not wait for the target's slot.
        Group& tg = oneGroup ? targets[0] : targets[wordGroup[pos / 64]];
        ++m_shots;
        const auto explosionDraw = [&] { return draws.below(tg.explodeBound); };
        if (strike<Real>(plan[g].attack, cells[pos], tg, explosionDraw)) {
            remove(def, f ^ 1, tg, pos);
            killLog[kills++ % kKillLog] = pos;
        }
        if (sure)
            ++pendingHead;
        --left;
    }
    generator = draws;
    return more ? 1 : 0;
}

template <class Real>
bool Battle::fireAhead(std::size_t f, std::uint32_t cursor, std::uint32_t limit, std::size_t gi,
                       Random& generator) {
    // Only one side fires for the rest of the group, so the shooters are known, and the targets
    // follow from the generator's coming words alone until a target dies unforeseen. A
    // forecast runs a few shots ahead: it reads those words, finds each target and fetches its
    // unit into the cache while the earlier shots are fought. Every real shot still makes each
    // draw with its real bound at its real place and checks the forecast's target against the
    // real unit count, so no result depends on the forecast; a good one only spares the shot
    // the work.
    //
    // The generator is worked on as a local copy, which no store through another object can
    // alias (about 1 % fewer instructions); it goes back when the stretch ends.
    Random draws = generator;
    Side& att = m_sides[f];
    Side& def = m_sides[f ^ 1];
    AliveSet& alive = def.alive;
    Cell* const cells = def.cells.data();
    Group* const targets = def.groups.data();
    const std::uint8_t* const wordGroup = def.wordGroup.data();
    const Group* const shooters = att.groups.data();
    std::array<Foreseen, kLookAhead> ring;
    std::uint32_t head = 0, tail = 0;
    std::array<std::uint32_t, kLookAhead> pending{};  // targets of the foreseen kills, in order
    std::uint32_t pendingHead = 0, pendingTail = 0;
    std::array<std::uint32_t, kKillLog> killLog{};  // slots destroyed, by kill count
    std::uint32_t kills = 0;
    // The forecast's position: the next shooter, its group and the generator's next word.
    std::uint32_t fCursor = 0;
    std::size_t fGroup = gi;
    std::uint32_t fGroupEnd = 0;  // end of fGroup's slots
    std::uint64_t fLater = 0;     // living shooters after fCursor in its 64-slot word
    const AliveSet& firing = att.alive;
    std::uint64_t fAt = 0;
    // Which target groups a shot of the forecast's current shooter group surely destroys.
    std::size_t maskGroup = att.groups.size();
    std::uint32_t killMask = 0;
    // When every target group that still has units reacts alike to this shooter group, the
    // forecast's draws do not wait for its target search, and several searches overlap.
    bool alike = false;
    bool alikeKills = false;
    std::uint32_t alikeBound = 0;
    std::int32_t alikeRapid = 0;

    // What a shot of a shooter group does to each target group.
    auto learnGroup = [&](std::size_t group) {
        const Group& shooter = shooters[group];
        maskGroup = group;
        killMask = 0;
        for (std::size_t t = 0; t < def.groups.size(); ++t) {
            const Group& tg = targets[t];
            const bool sure = shooter.attack >= tg.shield &&
                              (static_cast<Extended>(tg.br) - shooter.attack) + tg.shield <= 0;
            killMask |= sure ? 1u << t : 0u;
        }
        alike = true;
        bool first = true;
        for (std::size_t t = 0; t < def.groups.size(); ++t) {
            const Group& tg = targets[t];
            if (tg.alive == 0)
                continue;
            const bool sure = (killMask >> t) & 1;
            const std::int32_t v = shooter.rapid[static_cast<std::size_t>(tg.type)];
            if (first) {
                alikeKills = sure;
                alikeBound = tg.explodeBound;
                alikeRapid = v;
                first = false;
            } else if (sure != alikeKills || tg.explodeBound != alikeBound || v != alikeRapid) {
                alike = false;
            }
        }
    };
    // The candidate past the foreseen kills, and its unit fetched.
    auto aim = [&](Foreseen& p, std::uint32_t waiting) {
        p.rank = stepPastPending(alive, pending, pendingHead, waiting, p.k, p.slot);
        __builtin_prefetch(cells + p.slot, 1);
    };
    // The searches the batch left for later, four side by side, then their candidates in order,
    // each after the foreseen kills before it.
    struct Deferred {
        Foreseen* p = nullptr;
        std::uint32_t waiting = 0;    // foreseen kills pending when it was made
        std::uint32_t pendingAt = 0;  // its entry among the pending kills, kNoTarget: none
    };
    std::array<Deferred, kLookAhead> deferred{};
    std::uint32_t deferredCount = 0;
    auto resolve = [&] {
        for (std::uint32_t i = 0; i < deferredCount; i += 4) {
            std::array<std::uint32_t, 4> k{};
            for (std::uint32_t j = 0; j < 4 && i + j < deferredCount; ++j)
                k[j] = deferred[i + j].p->k;
            alive.selectMany(k);
            for (std::uint32_t j = 0; j < 4 && i + j < deferredCount; ++j)
                deferred[i + j].p->slot = k[j];
        }
        for (std::uint32_t i = 0; i < deferredCount; ++i) {
            Foreseen& p = *deferred[i].p;
            aim(p, deferred[i].waiting);
            if (deferred[i].pendingAt != kNoTarget)
                pending[deferred[i].pendingAt % kLookAhead] = p.slot;
        }
        deferredCount = 0;
    };
    // 1. One shot further: its target, then the draws it is expected to make. False when the
    //    shot cannot be foreseen yet.
    auto forecast = [&](Foreseen& p) {
        // The living units once the foreseen kills have happened.
        const std::uint32_t n = alive.size();
        const std::uint32_t waiting = pendingTail - pendingHead;
        // The generator refuses a draw beyond its look-ahead, which ends the batch too.
        if (fCursor >= limit || waiting >= n)
            return false;
        if (maskGroup != fGroup)
            learnGroup(fGroup);
        const Group& shooter = shooters[fGroup];
        std::uint64_t at = fAt;
        p.at = at;
        p.units = n - waiting;
        if (!draws.peekBelow(p.units, at, p.k))
            return false;
        p.kWords = static_cast<std::uint32_t>(at - p.at);
        std::int32_t v = alikeRapid;
        p.sure = alikeKills;
        p.explodeBound = alikeBound;
        if (!alike) {
            resolve();
            p.slot = alive.select(p.k);
            aim(p, waiting);
            const std::size_t tgi = wordGroup[p.slot / 64];
            const Group& tg = targets[tgi];
            p.sure = (killMask >> tgi) & 1;
            p.explodeBound = tg.explodeBound;
            v = shooter.rapid[static_cast<std::size_t>(tg.type)];
        }
        // A unit not surely destroyed is assumed to survive with its hull above 0.
        p.rWords = 0;
        if (!p.sure) {
            const std::uint64_t from = at;
            if (!draws.peekBelow(p.explodeBound, at, p.r))
                return false;
            p.rWords = static_cast<std::uint32_t>(at - from);
        }
        p.rapidBound = static_cast<std::uint32_t>(v);
        p.rapidWords = 0;
        p.again = false;
        if (v >= 2) {
            const std::uint64_t from = at;
            if (!draws.peekBelow(p.rapidBound, at, p.rapid))
                return false;
            p.rapidWords = static_cast<std::uint32_t>(at - from);
            p.again = p.rapid + 1 < p.rapidBound;
        }
        p.shooter = fCursor;
        p.group = static_cast<std::uint32_t>(fGroup);
        p.killMark = kills;
        fAt = at;
        // When the draws do not depend on the target's group, its search waits for the rest of
        // the batch, so that the searches run side by side (resolve).
        if (alike)
            deferred[deferredCount++] = {&p, waiting, p.sure ? pendingTail : kNoTarget};
        if (p.sure)
            pending[pendingTail++ % kLookAhead] = p.slot;  // set by resolve when deferred
        if (!p.again) {
            // The next shooter, usually from the same word: no shooter dies in this stretch.
            if (fLater != 0) {
                fCursor = (fCursor & ~63u) + static_cast<std::uint32_t>(std::countr_zero(fLater));
            } else {
                fCursor = firing.nextAlive((fCursor | 63u) + 1, limit);
            }
            if (fCursor < limit) {
                fLater = firing.word(fCursor / 64) & ((~std::uint64_t{0} << (fCursor % 64)) << 1);
                if (fCursor >= fGroupEnd) {
                    while (shooters[fGroup].end <= fCursor)
                        ++fGroup;
                    fGroupEnd = shooters[fGroup].end;
                }
            }
        }
        return true;
    };
    auto locate = [&](std::uint32_t k, const Foreseen& e) {
        return locateFrom(alive, killLog, kills, k, e.slot, e.rank, e.killMark);
    };
    // A draw the forecast made at this very place with this bound is taken over.
    auto take = [&](std::uint32_t bound, std::uint64_t at, std::uint32_t foreseenBound,
                    std::uint32_t value, std::uint32_t words) {
        if (words != 0 && bound == foreseenBound && draws.position() == at) {
            draws.takePeeked(words);
            return value;
        }
        return draws.below(bound);
    };

    cursor = att.alive.nextAlive(cursor, limit);
    if (cursor >= limit)
        return true;
    while (shooters[gi].end <= cursor)
        ++gi;
    bool more = true;
    Foreseen none;
    for (;;) {
        if (m_shots >= m_nextCheck && checkpoint()) [[unlikely]] {
            more = false;
            break;
        }
        const std::uint32_t units = alive.size();
        if (units == 0) {
            more = false;  // the other side is gone: the round is over
            break;
        }
        // 2. A forecast made for other words or another shooter than the real shot's is lost;
        //    start again from here. Forecasts are made in batches, from half the ring to all of
        //    it: back to back, their searches do not wait for one another, where one per shot
        //    would each wait behind a whole shot.
        if (head == tail || ring[head % kLookAhead].at != draws.position() ||
            ring[head % kLookAhead].shooter != cursor) {
            head = tail = pendingHead = pendingTail = 0;
            fCursor = cursor;
            fGroup = gi;
            fGroupEnd = shooters[gi].end;
            fLater = firing.word(cursor / 64) & ((~std::uint64_t{0} << (cursor % 64)) << 1);
            fAt = draws.position();
        }
        topUp(ring, head, tail, forecast, resolve);
        // Without a forecast (the generator's look-ahead ran out in a long run of rejected
        // words) the search starts from the first slot, before which no unit lies.
        const Foreseen* next = &none;
        if (head != tail) {
            next = &ring[head++ % kLookAhead];
        } else {
            none.killMark = kills;
        }
        const Foreseen& e = *next;
        const Group& shooter = shooters[gi];
        // 3. The real shot: its own draws, its exact target, the hit.
        const std::uint64_t at = draws.position();
        const std::uint32_t pos = locate(take(units, at, e.units, e.k, e.kWords), e);
        Group& tg = targets[wordGroup[pos / 64]];
        ++m_shots;
        const auto explosionDraw = [&] {
            return take(tg.explodeBound, at + e.kWords, e.explodeBound, e.r, e.rWords);
        };
        if (strike<Real>(shooter.attack, cells[pos], tg, explosionDraw)) {
            remove(def, f ^ 1, tg, pos);
            killLog[kills++ % kKillLog] = pos;
        }
        if (e.sure)
            ++pendingHead;
        // 4. Rapid fire on the type hit; the next shooter is the forecast's when the forecast
        //    expected the same.
        const std::int32_t v = shooter.rapid[static_cast<std::size_t>(tg.type)];
        const bool again = v >= 2 && take(static_cast<std::uint32_t>(v), at + e.kWords + e.rWords,
                                          e.rapidBound, e.rapid, e.rapidWords) +
                                             1 <
                                         static_cast<std::uint32_t>(v);
        if (again)
            continue;
        if (again == e.again && head != tail) {
            cursor = ring[head % kLookAhead].shooter;
            gi = ring[head % kLookAhead].group;
            continue;
        }
        cursor = att.alive.nextAlive(cursor + 1, limit);
        if (cursor >= limit)
            break;
        while (shooters[gi].end <= cursor)
            ++gi;
    }
    generator = draws;
    return more;
}

template <class Draws>
void Battle::fightRound(Draws& draws) {
    for (std::size_t sg = 0; sg < m_speedList.size(); ++sg) {
        if (m_speedList[sg].count == 0)
            continue;
        // 1. The slot range of each side's units of this speed group, and its first group.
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
        // 2. The sides take turns, side 1 first, each unit firing once in list order; a unit
        //    destroyed before its turn is skipped. Once a side has no unit left to fire in the
        //    group, the other side's remaining units fire one after another.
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
            Side& att = m_sides[firing];
            while (att.groups[group[firing]].end <= cursor[firing])
                ++group[firing];
            if (!fireTurn(firing, cursor[firing], att.groups[group[firing]], draws))
                return;
            ++cursor[firing];
        }
    }
}

bool Battle::Side::hasDomes() const {
    for (const Group& g : groups) {
        if ((g.speed == kSmallDomeSpeed || g.speed == kLargeDomeSpeed) && g.alive > 0)
            return true;
    }
    return false;
}

std::int32_t Battle::regenShields() {
    m_sides[0].compact();
    m_sides[1].compact();
    const bool any1 = m_sides[0].alive.size() > 0;
    const bool any2 = m_sides[1].alive.size() > 0;
    if (any1 && !any2)
        return 1;
    if (any2 && !any1)
        return -1;
    return 0;
}

}  // namespace tavrel
