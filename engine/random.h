#pragma once

// The battle's random generator: uniform draws below n without bias, and the look-ahead over
// its coming words that the fast paths read their targets from.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/bits.h"

namespace tavrel {

// The process's pseudo-random generator: four xoshiro256** generators whose outputs take turns,
// with unbiased bounded draws (Lemire's multiply-and-reject). Seeded once; a seed repeats a
// battle exactly, on any x86-64 machine: the vector and the scalar steps give the same words.
//
// Each 64-bit output gives two 32-bit words, high half first, and the words wait in a small
// buffer: a battle can read the words of draws it has not made yet (peekBelow) to find its
// next targets early, and then make those draws for real without generating them again.
class Random {
  public:
    explicit Random(std::uint64_t seed);

    // Seeded from the clock.
    static Random fromClock();
    // A seed taken from the clock.
    static std::uint64_t clockSeed();

    // A uniform integer 0..n-1; n must be at least 1.
    std::uint32_t below(std::uint32_t n) {
        ++m_draws;
        return drawBelow(
            n, [this] { return take(); }, [] {});
    }

    // Makes `count` pairs of draws, below(first) then below(second), whose values go unused.
    void skipPairs(std::uint32_t first, std::uint32_t second, std::uint64_t count) {
        // Words already in the buffer are used one by one; after them each block's four outputs
        // make four pairs, the high half of each the first draw, worked out on a local copy of
        // the state, unless a half could be rejected: that block goes to the buffer for the
        // usual draws.
        std::uint64_t left = 2 * count;
        std::uint32_t n = first, other = second;
        while (left > 0) {
            if (m_pos == m_end && left >= kBlockWords) {
                Lanes s = m_s;
                std::uint64_t pairs = 0;
                bool doubtful = false;
                std::array<std::uint64_t, kLanes> pending{};
                while (pairs + kLanes <= left / 2) {
                    Lanes t = s;
                    std::array<std::uint64_t, kLanes> x{};
                    step(t, x);
                    if (anyDoubtful(x, n, other)) {
                        doubtful = true;
                        pending = x;
                        s = t;
                        break;
                    }
                    s = t;
                    pairs += kLanes;
                }
                m_s = s;
                m_pos += 2 * pairs;
                m_end += 2 * pairs;
                m_draws += 2 * pairs;
                left -= 2 * pairs;
                if (doubtful) {
                    // A block that might hold a rejected word goes to the buffer.
                    storeBlock(m_end, pending);
                    m_end += kBlockWords;
                }
                if (left == 0)
                    break;
            }
            below(n);
            std::swap(n, other);
            --left;
        }
    }

    // Draws made so far (bounded draws, not raw words).
    std::uint64_t draws() const { return m_draws; }

    // Words used so far; a draw uses one, or more when Lemire's method rejects a word.
    std::uint64_t position() const { return m_pos; }

    // Words that can be read ahead of position() without making a draw.
    static constexpr std::uint32_t kLookAheadWords = 96;

    // What below(n) would give if the draws before it had used the words up to `at`
    // (at >= position()); moves `at` past the words it used. False, leaving the result and
    // `at` unspecified, when that reaches beyond kLookAheadWords.
    bool peekBelow(std::uint32_t n, std::uint64_t& at, std::uint32_t& result) {
        if (at >= m_pos + m_lookAhead) [[unlikely]]
            return false;
        const std::uint64_t m = static_cast<std::uint64_t>(word(at++)) * n;
        if (static_cast<std::uint32_t>(m) < n) [[unlikely]]
            return peekRejecting(n, m, at, result);
        result = static_cast<std::uint32_t>(m >> 32);
        return true;
    }

    // Makes the draw at position() that peekBelow has read already, `words` words long.
    void takePeeked(std::uint32_t words) {
        m_pos += words;
        ++m_draws;
    }

    class Cursor;

  private:
    friend struct RandomProbe;

    // Room for the look-ahead and the pair of words that one refill adds.
    static constexpr std::uint32_t kBuffer = 128;
    static_assert(kLookAheadWords + 2 <= kBuffer && (kBuffer & (kBuffer - 1)) == 0);

    // A uniform integer 0..n-1 from the words take() gives, Lemire's way: a word whose product
    // with n falls in the biased low part is thrown away (rejected() is told) for the next.
    template <class Take, class Rejected>
    [[gnu::always_inline]] static std::uint32_t drawBelow(std::uint32_t n, Take take,
                                                          Rejected rejected) {
        std::uint64_t m = static_cast<std::uint64_t>(take()) * n;
        auto low = static_cast<std::uint32_t>(m);
        if (low < n) [[unlikely]] {
            const std::uint32_t threshold = (0u - n) % n;
            while (low < threshold) {
                m = static_cast<std::uint64_t>(take()) * n;
                low = static_cast<std::uint32_t>(m);
                rejected();
            }
        }
        return static_cast<std::uint32_t>(m >> 32);
    }

    // Four xoshiro256** generators side by side, one lane each: state word k of lane l is
    // m_s[k][l]. A block is one output of each lane, in lane order, each giving two words, its
    // high half first; with AVX2 the four lanes step in one vector.
    static constexpr std::uint32_t kLanes = 4;
    static constexpr std::uint32_t kBlockWords = 2 * kLanes;
    static_assert(kBuffer % kBlockWords == 0);
    using Lanes = std::array<std::array<std::uint64_t, kLanes>, 4>;

    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    // One step of every lane; x gets the lanes' outputs.
    static void step(Lanes& s, std::array<std::uint64_t, kLanes>& x) {
#if defined(TAVREL_AVX2)
        const auto load = [](const std::array<std::uint64_t, kLanes>& a) {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.data()));
        };
        const auto store = [](std::array<std::uint64_t, kLanes>& a, __m256i v) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(a.data()), v);
        };
        const auto rotlv = [](__m256i v, int k) {
            return _mm256_or_si256(_mm256_slli_epi64(v, k), _mm256_srli_epi64(v, 64 - k));
        };
        __m256i s0 = load(s[0]), s1 = load(s[1]), s2 = load(s[2]), s3 = load(s[3]);
        // rotl(s1 * 5, 7) * 9, the products as shifts and adds.
        const __m256i times5 = _mm256_add_epi64(_mm256_slli_epi64(s1, 2), s1);
        const __m256i rotated = rotlv(times5, 7);
        store(x, _mm256_add_epi64(_mm256_slli_epi64(rotated, 3), rotated));
        const __m256i t = _mm256_slli_epi64(s1, 17);
        s2 = _mm256_xor_si256(s2, s0);
        s3 = _mm256_xor_si256(s3, s1);
        s1 = _mm256_xor_si256(s1, s2);
        s0 = _mm256_xor_si256(s0, s3);
        s2 = _mm256_xor_si256(s2, t);
        s3 = rotlv(s3, 45);
        store(s[0], s0);
        store(s[1], s1);
        store(s[2], s2);
        store(s[3], s3);
#else
        for (std::uint32_t l = 0; l < kLanes; ++l) {
            x[l] = rotl(s[1][l] * 5, 7) * 9;
            const std::uint64_t t = s[1][l] << 17;
            s[2][l] ^= s[0][l];
            s[3][l] ^= s[1][l];
            s[1][l] ^= s[2][l];
            s[0][l] ^= s[3][l];
            s[2][l] ^= t;
            s[3][l] = rotl(s[3][l], 45);
        }
#endif
    }

    // Whether a draw below n of an output's high half, or below other of its low half, could
    // reject its word, for any of a block's outputs.
    static bool anyDoubtful(const std::array<std::uint64_t, kLanes>& x, std::uint32_t n,
                            std::uint32_t other) {
#if defined(TAVREL_AVX2)
        // Each output's low half is the second draw, its high half the first.
        const __m256i bias = _mm256_set1_epi32(std::numeric_limits<std::int32_t>::min());
        const __m256i bounds =
            _mm256_set_epi32(static_cast<int>(n), static_cast<int>(other), static_cast<int>(n),
                             static_cast<int>(other), static_cast<int>(n), static_cast<int>(other),
                             static_cast<int>(n), static_cast<int>(other));
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x.data()));
        const __m256i low = _mm256_xor_si256(_mm256_mullo_epi32(words, bounds), bias);
        return _mm256_movemask_epi8(_mm256_cmpgt_epi32(_mm256_xor_si256(bounds, bias), low)) != 0;
#else
        bool doubtful = false;
        for (const std::uint64_t out : x) {
            const auto a = static_cast<std::uint32_t>(out >> 32);
            const auto b = static_cast<std::uint32_t>(out);
            doubtful = doubtful || static_cast<std::uint32_t>(std::uint64_t{a} * n) < n ||
                       static_cast<std::uint32_t>(std::uint64_t{b} * other) < other;
        }
        return doubtful;
#endif
    }

    // A block's words at the positions from `at` on, high half of each output first.
    void storeBlock(std::uint64_t at, const std::array<std::uint64_t, kLanes>& x) {
#if defined(TAVREL_AVX2)
        if (at % kBlockWords == 0) {
            // Both halves of every output exchanged, so that its high half comes first.
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x.data()));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(&m_buf[at % kBuffer]),
                                _mm256_shuffle_epi32(v, 0xB1));
            return;
        }
#endif
        for (std::uint32_t l = 0; l < kLanes; ++l) {
            m_buf[(at + 2 * l) % kBuffer] = static_cast<std::uint32_t>(x[l] >> 32);
            m_buf[(at + 2 * l + 1) % kBuffer] = static_cast<std::uint32_t>(x[l]);
        }
    }

    // The word at an absolute position. Positions below m_pos are gone; the buffer holds
    // m_pos .. m_end - 1 and is topped up whole when a position beyond it is read.
    std::uint32_t word(std::uint64_t at) {
        if (at >= m_end) [[unlikely]]
            refill();
        return m_buf[at % kBuffer];
    }

    // Out of line, on a local copy of the state: the callers stay small, and a refill fills
    // most of the buffer at once, a block at a time.
    [[gnu::noinline]] void refill() {
        Lanes s = m_s;
        std::uint64_t end = m_end;
        for (const std::uint64_t stop = m_pos + kBuffer; end + kBlockWords <= stop;
             end += kBlockWords) {
            std::array<std::uint64_t, kLanes> x{};
            step(s, x);
            storeBlock(end, x);
        }
        m_s = s;
        m_end = end;
    }

    // The rest of peekBelow once a word might be rejected: m is the first word times n.
    [[gnu::noinline]] bool peekRejecting(std::uint32_t n, std::uint64_t m, std::uint64_t& at,
                                         std::uint32_t& result) {
        const std::uint32_t threshold = (0u - n) % n;
        while (static_cast<std::uint32_t>(m) < threshold) {
            if (at >= m_pos + m_lookAhead)
                return false;
            m = static_cast<std::uint64_t>(word(at++)) * n;
        }
        result = static_cast<std::uint32_t>(m >> 32);
        return true;
    }

    std::uint32_t take() {
        const std::uint32_t w = word(m_pos);
        ++m_pos;
        return w;
    }

    Lanes m_s{};
    alignas(32) std::array<std::uint32_t, kBuffer> m_buf{};
    std::uint64_t m_pos = 0;  // next word to use
    std::uint64_t m_end = 0;  // words generated
    std::uint64_t m_draws = 0;
    // kLookAheadWords, or fewer in tests that drive the battle's look-ahead to its limits.
    std::uint32_t m_lookAhead = kLookAheadWords;
};

// Random's draws for a hot loop: the position and the draw count live in the cursor, which the
// compiler keeps in registers, where the generator's own fields would go through memory after
// every store of the loop. Nothing else may draw from the generator until sync(); the cursor
// syncs when it goes.
class Random::Cursor {
  public:
    explicit Cursor(Random& generator)
        : m_generator(generator),
          m_pos(generator.m_pos),
          m_end(generator.m_end),
          m_drawsLessWords(generator.m_draws - generator.m_pos) {}
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor() { sync(); }

    // Random::below, draw for draw.
    std::uint32_t below(std::uint32_t n) {
        // A rejected word makes no draw.
        return drawBelow(
            n, [this] { return take(); }, [this] { --m_drawsLessWords; });
    }

    // The word `ahead` places after the next one (ahead < kLookAheadWords), generated if need
    // be; a guess at a coming draw that may be wrong, for fetching its target early.
    std::uint32_t peek(std::uint32_t ahead) {
        const std::uint64_t at = m_pos + ahead;
        if (at >= m_end) [[unlikely]]
            refill();
        return m_generator.m_buf[at % kBuffer];
    }

    // Makes the next draw from the word that peek(0) gave, which the caller found accepted.
    void takePeeked() { ++m_pos; }
    std::uint64_t position() const { return m_pos; }

    // Hands the position and the draw count back to the generator.
    void sync() {
        m_generator.m_pos = m_pos;
        m_generator.m_end = m_end;
        m_generator.m_draws = m_drawsLessWords + m_pos;
    }

    // The generator itself, synced, for draws made without the cursor until resume().
    Random& pause() {
        sync();
        return m_generator;
    }
    // Takes up the generator's position and draw count after draws made without the cursor.
    void resume() {
        m_pos = m_generator.m_pos;
        m_end = m_generator.m_end;
        m_drawsLessWords = m_generator.m_draws - m_generator.m_pos;
    }

  private:
    std::uint32_t take() {
        if (m_pos >= m_end) [[unlikely]]
            refill();
        return m_generator.m_buf[m_pos++ % kBuffer];
    }
    [[gnu::noinline]] void refill() {
        sync();
        m_generator.refill();
        m_end = m_generator.m_end;
    }

    Random& m_generator;
    std::uint64_t m_pos = 0, m_end = 0;
    // Draws made less words used, which changes only when a word is rejected: the draw count
    // follows from the position without a count of its own (wrapping, as unsigned numbers do).
    std::uint64_t m_drawsLessWords = 0;
};

}  // namespace tavrel
