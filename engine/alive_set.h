#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrel {

// The living units of one side as a bitmap over their slots, with a 16-way tree of running
// counts above it, so that the k-th living unit is found and a unit removed in a few cache lines
// each instead of moving every later unit forward.
class AliveSet {
  public:
    // One tree node: running totals over its 16 children, cum[i] = living units in children 0..i.
    // One cache line, so a step down the tree costs one load.
    struct alignas(64) Node {
        std::uint32_t cum[16];
    };

    // All slots dead; rebuild() brings the chosen ones to life.
    void resize(std::uint32_t slots) {
        m_words.assign((slots + 63) / 64 + 1, 0);  // a spare word ends every scan
        m_slots = slots;
        m_count = 0;
        std::uint32_t n = static_cast<std::uint32_t>(m_words.size());
        m_levels.clear();
        do {
            n = (n + 15) / 16;
            m_levels.emplace_back(n);
        } while (n > 1);
    }

    std::uint32_t slots() const { return m_slots; }
    std::uint32_t size() const { return m_count; }

    bool alive(std::uint32_t slot) const { return (m_words[slot >> 6] >> (slot & 63)) & 1; }
    void setAliveRaw(std::uint32_t slot) { m_words[slot >> 6] |= std::uint64_t{1} << (slot & 63); }
    void clearAll() { std::fill(m_words.begin(), m_words.end(), std::uint64_t{0}); }
    // Brings the slots begin..end-1 to life; the counts follow with rebuild().
    void setAliveRange(std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t slot = begin; slot < end;) {
            const std::uint32_t bit = slot & 63;
            const std::uint32_t n = std::min<std::uint32_t>(64 - bit, end - slot);
            const std::uint64_t mask =
                n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1) << bit;
            m_words[slot >> 6] |= mask;
            slot += n;
        }
    }
    std::uint64_t word(std::uint32_t w) const { return m_words[w]; }

    // Recomputes the counts after setAliveRaw / clearAll.
    void rebuild() {
        std::vector<std::uint32_t> below(m_words.size());
        for (std::size_t w = 0; w < m_words.size(); ++w) {
            below[w] = static_cast<std::uint32_t>(std::popcount(m_words[w]));
        }
        for (auto& level : m_levels) {
            std::vector<std::uint32_t> totals(level.size());
            for (std::size_t n = 0; n < level.size(); ++n) {
                std::uint32_t run = 0;
                for (std::size_t c = 0; c < 16; ++c) {
                    const std::size_t child = n * 16 + c;
                    if (child < below.size())
                        run += below[child];
                    level[n].cum[c] = run;
                }
                totals[n] = run;
            }
            below = std::move(totals);
        }
        m_count = m_levels.back()[0].cum[15];
    }

    // Slot of the k-th living unit, k < size().
    std::uint32_t select(std::uint32_t k) const {
        std::uint32_t idx = 0;
        for (std::size_t l = m_levels.size(); l-- > 0;) {
            const Node& node = m_levels[l][idx];
            const std::uint32_t c = countNotAbove(node, k);
            if (c > 0)
                k -= node.cum[c - 1];
            idx = idx * 16 + c;
        }
        return idx * 64 + selectInWord(m_words[idx], k);
    }

    // Living units before a slot.
    std::uint32_t rank(std::uint32_t slot) const {
        std::uint32_t w = slot >> 6;
        const std::uint64_t mask = (std::uint64_t{1} << (slot & 63)) - 1;
        std::uint32_t r = static_cast<std::uint32_t>(std::popcount(m_words[w] & mask));
        for (const auto& level : m_levels) {
            const std::uint32_t c = w & 15;
            w >>= 4;
            if (c > 0)
                r += level[w].cum[c - 1];
        }
        return r;
    }

    void erase(std::uint32_t slot) {
        std::uint32_t w = slot >> 6;
        m_words[w] &= ~(std::uint64_t{1} << (slot & 63));
        --m_count;
        for (auto& level : m_levels) {
            const std::uint32_t c = w & 15;
            w >>= 4;
            Node& node = level[w];
            for (std::uint32_t i = 0; i < 16; ++i)
                node.cum[i] -= i >= c ? 1u : 0u;
        }
    }

    // First living slot at or after from, or limit when there is none before limit.
    std::uint32_t nextAlive(std::uint32_t from, std::uint32_t limit) const {
        if (from >= limit)
            return limit;
        std::uint32_t w = from >> 6;
        std::uint64_t bits = m_words[w] & (~std::uint64_t{0} << (from & 63));
        const std::uint32_t lastWord = (limit - 1) >> 6;
        while (bits == 0) {
            if (++w > lastWord)
                return limit;
            bits = m_words[w];
        }
        const std::uint32_t slot = w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
        return slot < limit ? slot : limit;
    }

  private:
    static std::uint32_t countNotAbove(const Node& node, std::uint32_t k) {
#if defined(__SSE2__)
        // Counts stay below 2^31, so the signed comparison is exact.
        const __m128i key = _mm_set1_epi32(static_cast<int>(k));
        const auto* p = reinterpret_cast<const __m128i*>(node.cum);
        const __m128i a = _mm_cmpgt_epi32(_mm_load_si128(p + 0), key);
        const __m128i b = _mm_cmpgt_epi32(_mm_load_si128(p + 1), key);
        const __m128i c = _mm_cmpgt_epi32(_mm_load_si128(p + 2), key);
        const __m128i d = _mm_cmpgt_epi32(_mm_load_si128(p + 3), key);
        const __m128i ab = _mm_packs_epi32(a, b);
        const __m128i cd = _mm_packs_epi32(c, d);
        const auto above = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(ab, cd)));
        // The running totals never fall, so the children above k form a tail of the mask.
        return static_cast<std::uint32_t>(std::countr_zero(above | 0x10000u));
#else
        std::uint32_t c = 0;
        for (std::uint32_t i = 0; i < 16; ++i)
            c += node.cum[i] <= k ? 1u : 0u;
        return c;
#endif
    }

    // Position of the k-th set bit (k counted from 0) of a word that has more than k set bits.
    static std::uint32_t selectInWord(std::uint64_t x, std::uint32_t k) {
        // Byte-wise running popcounts locate the byte without branches; a table finishes it.
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        std::uint64_t s = x - ((x >> 1) & 0x5555555555555555ull);
        s = (s & 0x3333333333333333ull) + ((s >> 2) & 0x3333333333333333ull);
        s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        const std::uint64_t running = s * ones;  // byte i: set bits in bytes 0..i
        // A byte's high bit survives when its running count is at most k (all counts < 128).
        const std::uint64_t notAbove = ((k * ones) | highs) - running;
        const auto byte = static_cast<std::uint32_t>((((notAbove & highs) >> 7) * ones) >> 56);
        const auto before = static_cast<std::uint32_t>(((running << 8) >> (byte * 8)) & 0xFF);
        const auto bits = static_cast<std::uint32_t>((x >> (byte * 8)) & 0xFF);
        return byte * 8 + kSelectInByte[bits][k - before];
    }

    // kSelectInByte[b][k]: position of the k-th set bit of the byte b.
    static constexpr auto kSelectInByte = [] {
        std::array<std::array<std::uint8_t, 8>, 256> table{};
        for (unsigned b = 0; b < 256; ++b) {
            unsigned k = 0;
            for (unsigned bit = 0; bit < 8; ++bit) {
                if ((b >> bit) & 1)
                    table[b][k++] = static_cast<std::uint8_t>(bit);
            }
        }
        return table;
    }();

    std::vector<std::uint64_t> m_words;
    std::vector<std::vector<Node>> m_levels;  // m_levels[0] counts words; the last holds one node
    std::uint32_t m_slots = 0;
    std::uint32_t m_count = 0;
};

}  // namespace tavrel
