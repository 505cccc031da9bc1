#pragma once

// The set of a side's living units: one bit per slot, and a count tree over 64-bit words that
// finds the k-th living unit in a few steps.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/bits.h"

namespace tavrel {

// The living units of one side as a bitmap over their slots, with a 16-way tree of counts above
// it, so that the k-th living unit is found and a unit removed by touching a few cache lines
// instead of moving every later unit forward.
class AliveSet {
  public:
    // One tree node: before[i] = living units in the children ahead of child i (before[0] = 0).
    // One cache line, so a step down the tree costs one load and no branch.
    struct alignas(64) Node {
        std::uint32_t before[16];
    };
    // The bottom of the tree: before[i] = living units in the 64-slot words ahead of word i of
    // the leaf's 64 words (at most 4032, so 16 bits suffice). eighths[j] = before[8 j] lets a
    // search find its block of eight words first and then read only that block: two vector
    // steps instead of eight.
    struct alignas(64) Leaf {
        std::uint16_t before[64];
        std::uint16_t eighths[8];
    };

    // All slots dead; setAliveRange() and rebuild() bring units to life. A smaller set keeps its
    // buffers.
    void resize(std::uint32_t slotCount) {
        m_words.assign((slotCount + 63) / 64 + 1, 0);  // a spare word ends every scan
        m_slots = slotCount;
        m_count = 0;
        // Leaves count 64 words each; each level above counts 16 nodes of the one below, up to
        // a single root. Nodes are stored root first.
        const auto leaves = static_cast<std::uint32_t>((m_words.size() + 63) / 64);
        m_leaves.assign(leaves, Leaf{});
        m_totals.assign(leaves, 0);
        // A single leaf needs no node above it: a search of a small side starts at the leaf.
        std::array<std::uint32_t, 8> sizes{};  // 16^8 leaves would be far beyond 2^32 slots
        std::uint32_t n = leaves;
        m_depth = 0;
        while (n > 1) {
            n = (n + 15) / 16;
            sizes[m_depth++] = n;
        }
        std::uint32_t offset = 0;
        for (std::uint32_t l = m_depth; l-- > 0;) {
            m_offset[l] = offset;
            offset += sizes[l];
        }
        m_nodes.assign(offset, Node{});
        // The counts of missing children equal the total, above every k.
        const std::uint32_t rootChildren = m_depth >= 2 ? sizes[m_depth - 2] : leaves;
        m_fewAtRoot = m_depth >= 1 && rootChildren <= 4;
    }

    // No slots; each buffer larger than keepBytes is given back, the others kept for reuse.
    void trimMemory(std::size_t keepBytes) {
        const auto trim = [keepBytes](auto& v) {
            using V = std::remove_reference_t<decltype(v)>;
            if (v.capacity() * sizeof(typename V::value_type) > keepBytes)
                V{}.swap(v);
        };
        trim(m_words);
        trim(m_leaves);
        trim(m_totals);
        trim(m_nodes);
        resize(0);
    }

    // Bytes held by the buffers, for the memory a side keeps between battles.
    std::size_t bufferBytes() const {
        return m_words.capacity() * sizeof(std::uint64_t) + m_leaves.capacity() * sizeof(Leaf) +
               m_totals.capacity() * sizeof(std::uint32_t) + m_nodes.capacity() * sizeof(Node);
    }

    std::uint32_t slotCount() const { return m_slots; }
    std::uint32_t size() const { return m_count; }

    bool alive(std::uint32_t slot) const { return (m_words[slot >> 6] >> (slot & 63)) & 1; }
    // Brings the slots begin..end-1 to life; the counts follow with rebuild().
    void setAliveRange(std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t slot = begin; slot < end;) {
            const std::uint32_t bit = slot & 63;
            const std::uint32_t n = std::min<std::uint32_t>(64 - bit, end - slot);
            const std::uint64_t ones = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
            m_words[slot >> 6] |= ones << bit;
            slot += n;
        }
    }
    std::uint64_t word(std::uint32_t w) const { return m_words[w]; }

    // Recomputes the counts after setAliveRange.
    void rebuild() {
        // Totals of the level below, computed in place in a buffer kept from resize() so that
        // closing the holes between rounds allocates nothing.
        std::uint32_t* below = m_totals.data();
        std::size_t belowCount = m_leaves.size();
        for (std::size_t leaf = 0; leaf < m_leaves.size(); ++leaf) {
            std::uint32_t run = 0;
            for (std::size_t c = 0; c < 64; ++c) {
                m_leaves[leaf].before[c] = static_cast<std::uint16_t>(run);
                const std::size_t w = leaf * 64 + c;
                if (w < m_words.size())
                    run += bits::popcount(m_words[w]);
            }
            for (std::size_t j = 0; j < 8; ++j)
                m_leaves[leaf].eighths[j] = m_leaves[leaf].before[8 * j];
            below[leaf] = run;
        }
        for (std::uint32_t l = 0; l < m_depth; ++l) {
            Node* level = m_nodes.data() + m_offset[l];
            const std::size_t count = (belowCount + 15) / 16;
            for (std::size_t n = 0; n < count; ++n) {
                std::uint32_t run = 0;
                for (std::size_t c = 0; c < 16; ++c) {
                    level[n].before[c] = run;
                    const std::size_t child = n * 16 + c;
                    if (child < belowCount)
                        run += below[child];
                }
                below[n] = run;  // n <= child index, so no total is overwritten before it is read
            }
            belowCount = count;
        }
        m_count = below[0];
    }

    // Slot of the k-th living unit, k < size(). Inlined: a call would put the search's answer
    // through memory on the way to the unit it names.
    [[gnu::always_inline]] std::uint32_t select(std::uint32_t k) const {
        std::array<std::uint32_t, 1> one{k};
        searchDown(one);
        return one[0];
    }

    // select() for several ranks at once, each k[i] < size() replaced by its slot. The searches
    // go down the tree side by side, so that their loads overlap instead of each search waiting
    // for its own chain of loads.
    template <std::size_t N>
    void selectMany(std::array<std::uint32_t, N>& k) const {
        searchDown(k);
    }

    // Living units before a slot.
    std::uint32_t rank(std::uint32_t slot) const {
        const std::uint64_t mask = (std::uint64_t{1} << (slot & 63)) - 1;
        return wordRank(slot >> 6) + bits::popcount(m_words[slot >> 6] & mask);
    }

    // Living units in the words before word w.
    std::uint32_t wordRank(std::uint32_t w) const {
        std::uint32_t r = m_leaves[w >> 6].before[w & 63];
        w >>= 6;
        for (std::uint32_t l = 0; l < m_depth; ++l) {
            r += m_nodes[m_offset[l] + (w >> 4)].before[w & 15];
            w >>= 4;
        }
        return r;
    }

    void erase(std::uint32_t slot) {
        eraseIn(m_words.data(), m_leaves.data(), m_count, m_depth, slot,
                [this](std::uint32_t l) { return m_nodes.data() + m_offset[l]; });
    }

    // The tree's depth: levels of nodes above the leaves.
    std::uint32_t depth() const { return m_depth; }
    // Whether the root has at most four children.
    bool fewAtRoot() const { return m_fewAtRoot; }

    template <std::uint32_t Depth, bool FewAtRoot>
    class Walker;
    // Walker's depth when it is read at run time.
    static constexpr std::uint32_t kAnyDepth = ~std::uint32_t{0};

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

    // The k-th living unit when it lies in the 64-slot word of a slot near it, which a good
    // guess makes the usual case; select() otherwise. No branch depends on which way the guess
    // was off.
    std::uint32_t selectNear(std::uint32_t k, std::uint32_t near) const {
        const std::uint32_t w = near >> 6;
        const std::uint64_t word = m_words[w];
        const std::uint32_t local = k - wordRank(w);  // wraps around when k lies before the word
        if (local >= bits::popcount(word))
            return select(k);
        return w * 64 + bits::selectInWord(word, local);
    }

  private:
    // The searches of select and selectMany, down the tree side by side.
    template <std::size_t N>
    [[gnu::always_inline]] void searchDown(std::array<std::uint32_t, N>& k) const {
        const Node* const nodes = m_nodes.data();
        std::array<std::uint32_t, N> idx{};
        const auto down = [&](std::uint32_t l) {
            const Node* const level = nodes + m_offset[l];
            for (std::size_t i = 0; i < N; ++i) {
                const Node& node = level[idx[i]];
                const std::uint32_t c = lastNotAbove(node, k[i]);
                k[i] -= node.before[c];
                idx[i] = idx[i] * 16 + c;
            }
        };
        const auto fewAtRoot = [&] {
            const Node& root = nodes[0];
            for (std::size_t i = 0; i < N; ++i) {
                const std::uint32_t c = firstFew(root, k[i]);
                k[i] -= root.before[c];
                idx[i] = c;
            }
        };
        // The usual depths are spelled out, so that each step is a load and a vector compare.
        switch (m_depth) {
            case 0:
                break;
            case 1:
                if (m_fewAtRoot) {
                    fewAtRoot();
                } else {
                    down(0);
                }
                break;
            case 2:
                if (m_fewAtRoot) {
                    fewAtRoot();
                } else {
                    down(1);
                }
                down(0);
                break;
            case 3:
                if (m_fewAtRoot) {
                    fewAtRoot();
                } else {
                    down(2);
                }
                down(1);
                down(0);
                break;
            default:
                for (std::uint32_t l = m_depth; l-- > 0;)
                    down(l);
                break;
        }
        for (std::size_t i = 0; i < N; ++i) {
            const Leaf& leaf = m_leaves[idx[i]];
            const std::uint32_t c = lastNotAbove(leaf, k[i]);
            k[i] -= leaf.before[c];
            idx[i] = idx[i] * 64 + c;
        }
        for (std::size_t i = 0; i < N; ++i)
            k[i] = idx[i] * 64 + bits::selectInWord(m_words[idx[i]], k[i]);
    }

    // The child of a root over at most four children that holds the k-th living unit: three
    // scalar compares give it sooner than a vector's round trip.
    static std::uint32_t firstFew(const Node& root, std::uint32_t k) {
        return (root.before[1] <= k ? 1u : 0u) + (root.before[2] <= k ? 1u : 0u) +
               (root.before[3] <= k ? 1u : 0u);
    }

    // The last child whose units start at or before the k-th: before[] never falls, and
    // before[0] = 0 <= k, so the answer is one less than the number of entries not above k.
    static std::uint32_t lastNotAbove(const Node& node, std::uint32_t k) {
#if defined(TAVREL_AVX512F)
        const __mmask16 above = _mm512_cmpgt_epu32_mask(_mm512_load_si512(node.before),
                                                        _mm512_set1_epi32(static_cast<int>(k)));
        return static_cast<std::uint32_t>(std::countr_zero(above | 0x10000u)) - 1;
#elif defined(TAVREL_AVX2)
        // Counts stay below 2^31, so the signed comparison is exact; the entries above k are
        // counted, as they form a tail, in one step.
        const __m256i key = _mm256_set1_epi32(static_cast<int>(k));
        const auto* p = reinterpret_cast<const __m256i*>(node.before);
        const __m256i a = _mm256_cmpgt_epi32(_mm256_load_si256(p + 0), key);
        const __m256i b = _mm256_cmpgt_epi32(_mm256_load_si256(p + 1), key);
        const auto above = static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(a))) |
                           static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(b)))
                               << 8;
        return 15 - bits::popcount(above);
#elif defined(TAVREL_SSE2)
        // Counts stay below 2^31, so the signed comparison is exact.
        const __m128i key = _mm_set1_epi32(static_cast<int>(k));
        const auto* p = reinterpret_cast<const __m128i*>(node.before);
        const __m128i a = _mm_cmpgt_epi32(_mm_load_si128(p + 0), key);
        const __m128i b = _mm_cmpgt_epi32(_mm_load_si128(p + 1), key);
        const __m128i c = _mm_cmpgt_epi32(_mm_load_si128(p + 2), key);
        const __m128i d = _mm_cmpgt_epi32(_mm_load_si128(p + 3), key);
        const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        const auto above = static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
        // The entries above k form a tail of the mask.
        return static_cast<std::uint32_t>(std::countr_zero(above | 0x10000u)) - 1;
#else
        std::uint32_t c = 0;
        for (std::uint32_t i = 1; i < 16; ++i)
            c += node.before[i] <= k ? 1u : 0u;
        return c;
#endif
    }

    static std::uint32_t lastNotAbove(const Leaf& leaf, std::uint32_t k) {
#if defined(TAVREL_AVX512BW)
        // All 64 counts in two compares; no eighths needed.
        const __m512i key = _mm512_set1_epi16(static_cast<short>(k));
        const std::uint64_t low = _mm512_cmpgt_epu16_mask(_mm512_load_si512(leaf.before), key);
        const std::uint64_t high =
            _mm512_cmpgt_epu16_mask(_mm512_load_si512(leaf.before + 32), key);
        return static_cast<std::uint32_t>(std::countr_zero(low | high << 32)) - 1;
#elif defined(TAVREL_AVX2)
        // All 64 counts in four compares, no eighths needed. Counts stay below 2^15, so the
        // signed comparison is exact; the packs shuffle the entries, but the entries above k
        // are only counted.
        const __m256i key = _mm256_set1_epi16(static_cast<short>(k));
        const auto* p = reinterpret_cast<const __m256i*>(leaf.before);
        const __m256i a = _mm256_cmpgt_epi16(_mm256_load_si256(p + 0), key);
        const __m256i b = _mm256_cmpgt_epi16(_mm256_load_si256(p + 1), key);
        const __m256i c = _mm256_cmpgt_epi16(_mm256_load_si256(p + 2), key);
        const __m256i d = _mm256_cmpgt_epi16(_mm256_load_si256(p + 3), key);
        const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(a, b)));
        const auto high =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(c, d)));
        return 63 - bits::popcount(low) - bits::popcount(high);
#elif defined(TAVREL_SSE2)
        // Counts stay below 2^15, so the signed comparison is exact. Each entry above k sets two
        // mask bits, and those entries form a tail.
        const __m128i key = _mm_set1_epi16(static_cast<short>(k));
        const auto lastOfEight = [&key](const std::uint16_t* eight) {
            const __m128i above =
                _mm_cmpgt_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(eight)), key);
            const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(above)) | 0x10000u;
            return static_cast<std::uint32_t>(std::countr_zero(mask)) / 2 - 1;
        };
        const std::uint32_t block = lastOfEight(leaf.eighths);
        return block * 8 + lastOfEight(leaf.before + block * 8);
#else
        std::uint32_t c = 0;
        for (std::uint32_t i = 1; i < 64; ++i)
            c += leaf.before[i] <= k ? 1u : 0u;
        return c;
#endif
    }

    // The unit in a slot is gone: its bit, the count and the counts of every level above it,
    // whose nodes level(l) gives for l = 0 (just above the leaves) to depth - 1 (the root).
    template <class Level>
    static void eraseIn(std::uint64_t* words, Leaf* leaves, std::uint32_t& count,
                        std::uint32_t depth, std::uint32_t slot, Level level) {
        std::uint32_t w = slot >> 6;
        words[w] &= ~(std::uint64_t{1} << (slot & 63));
        --count;
        dropInLeaf(leaves[w >> 6], w);
        w >>= 6;
        for (std::uint32_t l = 0; l < depth; ++l) {
            const std::uint32_t child = w & 15;
            w >>= 4;
            dropInNode(level(l)[w], child);
        }
    }

    // A unit of word w (of the leaf's 64) is gone: every count after its word drops by one. A
    // window into a run of zeros followed by ones gives that step without a comparison per entry.
    static void dropInLeaf(Leaf& leaf, std::uint32_t w) {
        const std::uint16_t* leafStep = kLeafStep.data() + 63 - (w & 63);
#if defined(TAVREL_AVX512BW)
        for (std::uint32_t i = 0; i < 64; i += 32) {
            _mm512_store_si512(leaf.before + i, _mm512_sub_epi16(_mm512_load_si512(leaf.before + i),
                                                                 _mm512_loadu_si512(leafStep + i)));
        }
#elif defined(TAVREL_AVX2)
        for (std::uint32_t i = 0; i < 64; i += 16) {
            auto* p = reinterpret_cast<__m256i*>(leaf.before + i);
            const auto* q = reinterpret_cast<const __m256i*>(leafStep + i);
            _mm256_store_si256(p, _mm256_sub_epi16(_mm256_load_si256(p), _mm256_loadu_si256(q)));
        }
#else
        for (std::uint32_t i = 0; i < 64; ++i)
            leaf.before[i] = static_cast<std::uint16_t>(leaf.before[i] - leafStep[i]);
#endif
#if !defined(TAVREL_AVX512BW) && !defined(TAVREL_AVX2)  // the wide searches read no eighths
        const std::uint16_t* eighthStep = kLeafStep.data() + 63 - ((w & 63) >> 3);
        for (std::uint32_t j = 0; j < 8; ++j)
            leaf.eighths[j] = static_cast<std::uint16_t>(leaf.eighths[j] - eighthStep[j]);
#endif
    }

    // A unit below the node's child `child` is gone.
    static void dropInNode(Node& node, std::uint32_t child) {
        subtract(node, kNodeStep.data() + 15 - child);
    }

    // node.before[i] -= step[i] for all 16 entries.
    static void subtract(Node& node, const std::uint32_t* step) {
#if defined(TAVREL_AVX512F)
        _mm512_store_si512(node.before, _mm512_sub_epi32(_mm512_load_si512(node.before),
                                                         _mm512_loadu_si512(step)));
#elif defined(TAVREL_AVX2)
        auto* p = reinterpret_cast<__m256i*>(node.before);
        const auto* q = reinterpret_cast<const __m256i*>(step);
        for (int i = 0; i < 2; ++i)
            _mm256_store_si256(
                p + i, _mm256_sub_epi32(_mm256_load_si256(p + i), _mm256_loadu_si256(q + i)));
#elif defined(TAVREL_SSE2)
        // Spelled out: the compiler keeps this loop scalar, fearing that the node overlaps the
        // step table.
        auto* p = reinterpret_cast<__m128i*>(node.before);
        const auto* q = reinterpret_cast<const __m128i*>(step);
        for (int i = 0; i < 4; ++i)
            _mm_store_si128(p + i, _mm_sub_epi32(_mm_load_si128(p + i), _mm_loadu_si128(q + i)));
#else
        for (std::uint32_t i = 0; i < 16; ++i)
            node.before[i] -= step[i];
#endif
    }

    // 64 zeros then 64 ones (16 and 16 for the nodes); erase() reads windows of them.
    static constexpr auto kLeafStep = [] {
        std::array<std::uint16_t, 128> step{};
        for (std::size_t i = 64; i < step.size(); ++i)
            step[i] = 1;
        return step;
    }();
    static constexpr auto kNodeStep = [] {
        std::array<std::uint32_t, 32> step{};
        for (std::size_t i = 16; i < step.size(); ++i)
            step[i] = 1;
        return step;
    }();

    std::vector<std::uint64_t> m_words;
    std::vector<Leaf> m_leaves;
    std::vector<std::uint32_t> m_totals;      // scratch for rebuild()
    std::vector<Node> m_nodes;                // all levels, root first
    std::array<std::uint32_t, 8> m_offset{};  // first node of each level, level 0 = above words
    std::uint32_t m_depth = 0;
    bool m_fewAtRoot = false;  // a root over at most four children
    std::uint32_t m_slots = 0;
    std::uint32_t m_count = 0;
};

// A hot loop's hold on a set: the tree's shape and the living count in locals, which the compiler
// keeps in registers, where the set's own members would be read again after every store into its
// counts. Depth (levels of nodes) and a root over at most four children are fixed at compile
// time, or read at run time for kAnyDepth. Nothing else may use the set while a walker holds it;
// the walker writes the count back when it goes.
template <std::uint32_t Depth, bool FewAtRoot>
class AliveSet::Walker {
  public:
    explicit Walker(AliveSet& set)
        : m_set(set),
          m_words(set.m_words.data()),
          m_leaves(set.m_leaves.data()),
          m_nodes(set.m_nodes.data()),
          m_count(set.m_count) {
        for (std::uint32_t l = 0; l < kLevels; ++l)
            m_levels[l] = set.m_nodes.data() + set.m_offset[l];
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;
    ~Walker() { m_set.m_count = m_count; }

    std::uint32_t size() const { return m_count; }

    // AliveSet::select.
    [[gnu::always_inline]] std::uint32_t select(std::uint32_t k) const {
        const std::uint32_t w = findWord(k);
        return w * 64 + bits::selectInWord(m_words[w], k);
    }

    // The k-th living unit and the one after it (k + 1 < size()). The second is most often in
    // the same word, and then found alongside the first instead of after it.
    [[gnu::always_inline]] void selectPair(std::uint32_t k, std::uint32_t& first,
                                           std::uint32_t& second) const {
        const std::uint32_t rank = k;
        const std::uint32_t w = findWord(k);
        const std::uint64_t x = m_words[w];
#if defined(TAVREL_FAST_PDEP)
        // Both bits in one deposit; the second is missing when the word holds no unit after the
        // first (then k = 63 shifts it out, or it finds no bit to land on).
        const std::uint64_t both = _pdep_u64(std::uint64_t{3} << k, x);
        const std::uint64_t after = both & (both - 1);
        first = w * 64 + static_cast<std::uint32_t>(std::countr_zero(both));
#else
        first = w * 64 + bits::selectInWord(x, k);
        const std::uint64_t after = x & (~std::uint64_t{1} << (first & 63));
#endif
        if (after != 0) [[likely]] {
            second = w * 64 + static_cast<std::uint32_t>(std::countr_zero(after));
        } else {
            second = selectElsewhere(rank + 1);
        }
    }

    // AliveSet::erase.
    void erase(std::uint32_t slot) {
        eraseIn(m_words, m_leaves, m_count, Depth == kAnyDepth ? m_set.m_depth : Depth, slot,
                [this](std::uint32_t l) { return level(l); });
    }

  private:
    static constexpr std::uint32_t kLevels = Depth == kAnyDepth ? 0 : Depth;

    // select() out of line, for the rare second unit in another word: inlined, the compiler
    // would search for it on every call to pick the answer without a branch.
    [[gnu::noinline]] std::uint32_t selectElsewhere(std::uint32_t k) const {
        return select(k);
    }

    // The word that holds the k-th living unit; k becomes the unit's place among the word's.
    [[gnu::always_inline]] std::uint32_t findWord(std::uint32_t& k) const {
        const std::uint32_t depth = Depth == kAnyDepth ? m_set.m_depth : Depth;
        const bool few = Depth == kAnyDepth ? m_set.m_fewAtRoot : FewAtRoot;
        std::uint32_t idx = 0;
        if (depth > 0) {
            const Node& root = m_nodes[0];  // stored first
            idx = few ? firstFew(root, k) : lastNotAbove(root, k);
            k -= root.before[idx];
            for (std::uint32_t l = depth - 1; l-- > 0;) {
                const Node& node = level(l)[idx];
                const std::uint32_t c = lastNotAbove(node, k);
                k -= node.before[c];
                idx = idx * 16 + c;
            }
        }
        const Leaf& leaf = m_leaves[idx];
        const std::uint32_t c = lastNotAbove(leaf, k);
        k -= leaf.before[c];
        return idx * 64 + c;
    }

    Node* level(std::uint32_t l) const {
        if constexpr (Depth == kAnyDepth) {
            return m_nodes + m_set.m_offset[l];
        } else {
            return m_levels[l];
        }
    }

    AliveSet& m_set;
    std::uint64_t* const m_words;
    Leaf* const m_leaves;
    Node* const m_nodes;
    std::array<Node*, kLevels> m_levels{};
    std::uint32_t m_count = 0;
};

}  // namespace tavrel
