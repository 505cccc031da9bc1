// Closing the holes between rounds: the survivors of each combat group packed to the front of its
// slots with their shields restored or, while the holes are few, only the shields restored where
// the units stand; each by a scalar and a vector twin of one helper.

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/bits.h"
#include "engine/units.h"

namespace tavrel {

namespace {

// The survivors among the 64 slots of word w, marked in `alive`, copied to dst on, each with its
// shield at `full`; gives the slot after the last one written. Units only move towards the
// front, so copying in place never overwrites a unit still to be read.
template <class Value>
std::uint32_t packScalar(UnitState<Value>* cells, std::uint32_t w, std::uint64_t alive,
                         std::uint32_t dst, Value full) {
    while (alive != 0) {
        const std::uint32_t src = w * 64 + static_cast<std::uint32_t>(std::countr_zero(alive));
        alive &= alive - 1;
        cells[dst] = UnitState<Value>{full, cells[src].hull};
        ++dst;
    }
    return dst;
}

// The vector twins' walk over a word four slots at a time: packFour(j, four, dst) writes the
// survivors among slots j..j+3 of the word, marked in the 4-bit mask `four`, from dst on.
// Gives the slot after the last one written.
template <class PackFour>
[[gnu::always_inline]] inline std::uint32_t packFours(std::uint64_t alive, std::uint32_t dst,
                                                      PackFour packFour) {
    for (std::uint32_t j = 0; j < 64 && alive != 0; j += 4, alive >>= 4) {
        const auto four = static_cast<std::uint32_t>(alive & 15);
        if (four == 0)
            continue;
        packFour(j, four, dst);
        dst += bits::popcount(four);
    }
    return dst;
}

#if defined(TAVREL_AVX512F)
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

// packScalar four units at a time: the survivors among them packed to the front of one vector
// store. A store writes four units' room but never beyond the four just read, and every load
// reads a whole four, so the word must lie wholly inside the cells.
std::uint32_t packWord(UnitState<double>* cells, std::uint32_t w, std::uint64_t alive,
                       std::uint32_t dst, double full) {
    static_assert(sizeof(UnitState<double>) == 2 * sizeof(double));
    const __m512d shields = _mm512_set1_pd(full);
    return packFours(alive, dst, [&](std::uint32_t j, std::uint32_t four, std::uint32_t to) {
        const __m512d units = _mm512_loadu_pd(&cells[w * 64 + j].shield);
        const __m512d packed = _mm512_maskz_compress_pd(kPairLanes[four], units);
        _mm512_storeu_pd(&cells[to].shield, _mm512_mask_blend_pd(0x55, packed, shields));
    });
}
#elif defined(TAVREL_AVX2)
// For the units picked by a 4-bit mask, in order, the 32-bit lanes of their hulls in the vector
// [h0, h2, h1, h3] that one unpack makes of four units: lanes[m][0] for the first two survivors,
// lanes[m][1] for the next two, each hull at a unit's odd double.
constexpr auto kHullLanes = [] {
    constexpr std::array<std::int32_t, 4> place{0, 2, 1, 3};  // double of hull i in the unpack
    std::array<std::array<std::array<std::int32_t, 8>, 2>, 16> lanes{};
    for (unsigned m = 0; m < 16; ++m) {
        unsigned t = 0;
        for (unsigned i = 0; i < 4; ++i) {
            if (((m >> i) & 1) == 0)
                continue;
            const unsigned out = t / 2, odd = 2 * (t % 2) + 1;
            lanes[m][out][2 * odd] = 2 * place[i];
            lanes[m][out][2 * odd + 1] = 2 * place[i] + 1;
            ++t;
        }
    }
    return lanes;
}();

// packScalar four units at a time: their hulls packed by one permutation per pair of survivors,
// the full shield blended in, and two stores of two units each. The stores write four units'
// room but never beyond the four just read, and every load reads a whole four, so the word must
// lie wholly inside the cells.
std::uint32_t packWord(UnitState<double>* cells, std::uint32_t w, std::uint64_t alive,
                       std::uint32_t dst, double full) {
    static_assert(sizeof(UnitState<double>) == 2 * sizeof(double));
    const __m256d shields = _mm256_set1_pd(full);
    return packFours(alive, dst, [&](std::uint32_t j, std::uint32_t four, std::uint32_t to) {
        const double* src = &cells[w * 64 + j].shield;
        const __m256d hulls = _mm256_unpackhi_pd(_mm256_loadu_pd(src), _mm256_loadu_pd(src + 4));
        const auto& lanes = kHullLanes[four];
        const __m256d first = _mm256_castsi256_pd(_mm256_permutevar8x32_epi32(
            _mm256_castpd_si256(hulls),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[0].data()))));
        const __m256d second = _mm256_castsi256_pd(_mm256_permutevar8x32_epi32(
            _mm256_castpd_si256(hulls),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[1].data()))));
        _mm256_storeu_pd(&cells[to].shield, _mm256_blend_pd(first, shields, 0b0101));
        _mm256_storeu_pd(&cells[to].shield + 4, _mm256_blend_pd(second, shields, 0b0101));
    });
}
#else
std::uint32_t packWord(UnitState<double>* cells, std::uint32_t w, std::uint64_t alive,
                       std::uint32_t dst, double full) {
    return packScalar(cells, w, alive, dst, full);
}
#endif

#if defined(TAVREL_AVX2)
// For the units picked by a 4-bit mask, in order, the 32-bit lanes that hold them among four
// units of two floats: the survivors' pairs of lanes moved to the front.
constexpr auto kFloatPairLanes = [] {
    std::array<std::array<std::int32_t, 8>, 16> lanes{};
    for (unsigned m = 0; m < 16; ++m) {
        unsigned t = 0;
        for (unsigned i = 0; i < 4; ++i) {
            if ((m >> i) & 1) {
                lanes[m][2 * t] = static_cast<std::int32_t>(2 * i);
                lanes[m][2 * t + 1] = static_cast<std::int32_t>(2 * i + 1);
                ++t;
            }
        }
    }
    return lanes;
}();

// packScalar four units of floats at a time, on every machine with AVX2: the survivors moved to
// the front of one vector by a permutation, the full shield blended in, one store. As with
// doubles, the store never reaches beyond the four just read and the word must lie wholly
// inside the cells.
std::uint32_t packWord(UnitState<float>* cells, std::uint32_t w, std::uint64_t alive,
                       std::uint32_t dst, float full) {
    static_assert(sizeof(UnitState<float>) == 2 * sizeof(float));
    const __m256 shields = _mm256_set1_ps(full);
    return packFours(alive, dst, [&](std::uint32_t j, std::uint32_t four, std::uint32_t to) {
        const __m256 units = _mm256_loadu_ps(&cells[w * 64 + j].shield);
        const __m256 packed = _mm256_permutevar8x32_ps(
            units,
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kFloatPairLanes[four].data())));
        _mm256_storeu_ps(&cells[to].shield, _mm256_blend_ps(packed, shields, 0b01010101));
    });
}
#else
std::uint32_t packWord(UnitState<float>* cells, std::uint32_t w, std::uint64_t alive,
                       std::uint32_t dst, float full) {
    return packScalar(cells, w, alive, dst, full);
}
#endif

// Every shield of the slots begin..end-1 back at `full`, the hulls as they are: the units stay
// where they stand.
template <class Value>
void restoreScalar(UnitState<Value>* cells, std::uint32_t begin, std::uint32_t end, Value full) {
    for (std::uint32_t slot = begin; slot < end; ++slot)
        cells[slot].shield = full;
}

#if defined(TAVREL_AVX2)
// restoreScalar two units of doubles or four of floats at a time: the full shield is blended
// into the shield lanes of a vector, where a scalar store per unit would cost four instructions.
void restoreShields(UnitState<double>* cells, std::uint32_t begin, std::uint32_t end, double full) {
    static_assert(sizeof(UnitState<double>) == 2 * sizeof(double));
    const __m256d shields = _mm256_set1_pd(full);
    std::uint32_t slot = begin;
    for (; slot + 2 <= end; slot += 2) {
        double* pair = &cells[slot].shield;
        _mm256_storeu_pd(pair, _mm256_blend_pd(_mm256_loadu_pd(pair), shields, 0b0101));
    }
    restoreScalar(cells, slot, end, full);
}

void restoreShields(UnitState<float>* cells, std::uint32_t begin, std::uint32_t end, float full) {
    static_assert(sizeof(UnitState<float>) == 2 * sizeof(float));
    const __m256 shields = _mm256_set1_ps(full);
    std::uint32_t slot = begin;
    for (; slot + 4 <= end; slot += 4) {
        float* four = &cells[slot].shield;
        _mm256_storeu_ps(four, _mm256_blend_ps(_mm256_loadu_ps(four), shields, 0b01010101));
    }
    restoreScalar(cells, slot, end, full);
}
#else
template <class Value>
void restoreShields(UnitState<Value>* cells, std::uint32_t begin, std::uint32_t end, Value full) {
    restoreScalar(cells, begin, end, full);
}
#endif

// SideUnits::compact over units of one kind; true when the units moved.
template <class Value>
bool compactUnits(std::vector<CombatGroup>& groups, UnitVector<Value>& cells, AliveSet& alive) {
    // Moving the survivors pays only once the holes take a good share of the slots; until then
    // the shields are restored where the units stand. Their order, all that the searches
    // see, is the same either way. A dead unit's shield is written too; no one reads it.
    std::uint32_t span = 0;
    for (const CombatGroup& g : groups)
        span += g.end - g.begin;
    if (span - alive.size() <= span / SideUnits::kHoleShare) {
        for (const CombatGroup& g : groups)
            restoreShields(cells.data(), g.begin, g.end, static_cast<Value>(g.shield));
        return false;
    }
    // One forward pass over the words of each group; every group starts on a fresh word.
    std::uint32_t next = 0;
    for (CombatGroup& g : groups) {
        const std::uint32_t begin = (next + 63) / 64 * 64;
        const Value full = static_cast<Value>(g.shield);
        std::uint32_t dst = begin;
        for (std::uint32_t w = g.begin / 64; g.end > g.begin && w <= (g.end - 1) / 64; ++w) {
            // The vector twins read the word's 64 units whole; the last word may end early.
            dst = w * 64 + 64 <= cells.size()
                      ? packWord(cells.data(), w, alive.word(w), dst, full)
                      : packScalar(cells.data(), w, alive.word(w), dst, full);
        }
        g.begin = begin;
        g.end = dst;
        next = dst;
    }
    // The set shrinks to the slots now used, so that its searches take no more steps than the
    // survivors need. Shrinking keeps the buffers: nothing is allocated.
    alive.resize(next);
    for (const CombatGroup& g : groups)
        alive.setAliveRange(g.begin, g.end);
    alive.rebuild();
    return true;
}

}  // namespace

void SideUnits::compact() {
    if (!changed)
        return;
    changed = false;
    const bool moved = cells.holdsFloats() ? compactUnits(groups, cells.units<float>(), alive)
                                           : compactUnits(groups, cells.units<double>(), alive);
    if (moved) {
        mapWords();
        frontSlot = 0;
    }
}

}  // namespace tavrel
