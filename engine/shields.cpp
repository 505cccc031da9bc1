// Restoring the shields between rounds: every living unit's shield back at its full value, by a
// scalar and a vector twin of one helper.

#include <cstdint>

#include "engine/bits.h"
#include "engine/units.h"

namespace tavrel {

namespace {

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
void restoreRange(UnitState<double>* cells, std::uint32_t begin, std::uint32_t end, double full) {
    static_assert(sizeof(UnitState<double>) == 2 * sizeof(double));
    const __m256d shields = _mm256_set1_pd(full);
    std::uint32_t slot = begin;
    for (; slot + 2 <= end; slot += 2) {
        double* pair = &cells[slot].shield;
        _mm256_storeu_pd(pair, _mm256_blend_pd(_mm256_loadu_pd(pair), shields, 0b0101));
    }
    restoreScalar(cells, slot, end, full);
}

void restoreRange(UnitState<float>* cells, std::uint32_t begin, std::uint32_t end, float full) {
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
void restoreRange(UnitState<Value>* cells, std::uint32_t begin, std::uint32_t end, Value full) {
    restoreScalar(cells, begin, end, full);
}
#endif

}  // namespace

void SideUnits::restoreShields() {
    if (!changed)
        return;
    changed = false;
    for (const CombatGroup& g : groups) {
        if (cells.holdsFloats()) {
            restoreRange(cells.units<float>().data(), g.base, g.base + g.alive,
                         static_cast<float>(g.shield));
        } else {
            restoreRange(cells.units<double>().data(), g.base, g.base + g.alive, g.shield);
        }
    }
}

}  // namespace tavrel
