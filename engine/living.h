#pragma once

// Where a side's k-th living unit is: the living units counted by combat group, so that a draw
// below the side's living count names a group and a place in it with one vector compare.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/bits.h"

namespace tavrel {

// The living units of one side by combat group: before(g) = living units in the groups ahead of
// g. A side has at most one group per unit type, so 32 entries hold every side; those past the
// last group stay above every rank.
class LivingIndex {
  public:
    static constexpr std::uint32_t kMaxGroups = 32;

    // Groups 0 .. groups - 1 with these living counts, their living units in the slots from
    // first(g) on.
    template <class Count, class First>
    void reset(std::uint32_t groups, Count count, First first) {
        std::uint32_t run = 0;
        for (std::uint32_t g = 0; g < kMaxGroups; ++g) {
            m_before[g] = g < groups ? run : kAbove;
            m_first[g] = g < groups ? first(g) : 0;
            if (g < groups)
                run += count(g);
        }
        m_total = run;
        m_groups = groups;
        m_lanes = groups <= 8 ? 8 : groups <= 16 ? 16 : 32;
    }
    // The same with the groups' slots one after another.
    template <class Count>
    void reset(std::uint32_t groups, Count count) {
        std::uint32_t run = 0;
        reset(groups, count, [&](std::uint32_t g) {
            const std::uint32_t first = run;
            run += count(g);
            return first;
        });
    }

    std::uint32_t total() const { return m_total; }
    std::uint32_t before(std::uint32_t g) const { return m_before[g]; }

    // The slot of the k-th living unit (k < total()) and its group, from the group's first slot
    // kept beside the counts, so that the slot waits for no group's record.
    [[gnu::always_inline]] std::uint32_t slotOf(std::uint32_t k, std::uint32_t& group) const {
        group = groupOf(k);
        return m_first[group] + (k - m_before[group]);
    }

    // The group that holds the k-th living unit (k < total()): the last whose units start at or
    // before it, so that empty groups are passed over.
    [[gnu::always_inline]] std::uint32_t groupOf(std::uint32_t k) const {
        if (m_groups <= kComparedGroups) [[likely]] {
            // A few compares side by side, then their sum, reach the group sooner than a
            // vector's way to a count (not so for more groups); the first group starts at 0,
            // and the entries past the last group lie above every rank.
            std::uint32_t g = 0;
            for (std::uint32_t i = 1; i < kComparedGroups; ++i)
                g += m_before[i] <= k ? 1 : 0;
            return g;
        }
#if defined(TAVREL_AVX2)
        // Counts stay below 2^31, so the signed comparison is exact; the entries above k are
        // counted, as they form a tail.
        const __m256i key = _mm256_set1_epi32(static_cast<int>(k));
        const auto* p = reinterpret_cast<const __m256i*>(m_before.data());
        const auto above = [&](int i) {
            return static_cast<std::uint32_t>(
                bits::popcount(static_cast<std::uint32_t>(_mm256_movemask_ps(
                    _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_load_si256(p + i), key))))));
        };
        std::uint32_t notAbove = 8 - above(0);
        if (m_lanes > 8) [[unlikely]] {
            notAbove += 8 - above(1);
            if (m_lanes > 16)
                notAbove += 16 - above(2) - above(3);
        }
        return notAbove - 1;
#else
        std::uint32_t g = 0;
        while (g + 1 < m_lanes && m_before[g + 1] <= k)
            ++g;
        return g;
#endif
    }

    // One unit of group g is gone: every count after g drops by one.
    [[gnu::always_inline]] void drop(std::uint32_t g) {
        --m_total;
        const std::uint32_t* step = kStep.data() + (kMaxGroups - 1 - g);
#if defined(TAVREL_AVX2)
        auto* p = reinterpret_cast<__m256i*>(m_before.data());
        const auto* q = reinterpret_cast<const __m256i*>(step);
        for (std::uint32_t i = 0; i < m_lanes / 8; ++i)
            _mm256_store_si256(
                p + i, _mm256_sub_epi32(_mm256_load_si256(p + i), _mm256_loadu_si256(q + i)));
#else
        for (std::uint32_t i = 0; i < m_lanes; ++i)
            m_before[i] -= step[i];
#endif
    }

  private:
    // Above every rank a side of at most 2^31 - 1 units can have, after as many drops.
    static constexpr std::uint32_t kAbove = 0x7FFFFFFF;
    // kMaxGroups zeros, then ones: drop(g) subtracts the window that starts at kMaxGroups - 1 - g.
    static constexpr auto kStep = [] {
        std::array<std::uint32_t, 2 * kMaxGroups> step{};
        for (std::size_t i = kMaxGroups; i < step.size(); ++i)
            step[i] = 1;
        return step;
    }();

    alignas(64) std::array<std::uint32_t, kMaxGroups> m_before{};
    // Group g's first slot, where its living units start.
    alignas(64) std::array<std::uint32_t, kMaxGroups> m_first{};
    // Sides of up to this many groups find a rank's group by compares one by one.
    static constexpr std::uint32_t kComparedGroups = 6;
    std::uint32_t m_total = 0;
    std::uint32_t m_groups = 0;
    std::uint32_t m_lanes = 8;  // entries that can hold a group: 8, 16 or 32
};

}  // namespace tavrel
