#pragma once

#include <cstdint>

namespace tavrel {

// The process's pseudo-random generator: xoshiro256** with unbiased bounded draws
// (Lemire's multiply-and-reject). Seeded once; a seed repeats a battle exactly.
class Random {
public:
    explicit Random(std::uint64_t seed);

    // Seeded from the clock.
    static Random fromClock();

    // A uniform integer 0..n-1; n must be at least 1.
    std::uint32_t below(std::uint32_t n) {
        ++m_draws;
        std::uint64_t m = static_cast<std::uint64_t>(next32()) * n;
        auto low = static_cast<std::uint32_t>(m);
        if (low < n) {
            const std::uint32_t threshold = (0u - n) % n;
            while (low < threshold) {
                m = static_cast<std::uint64_t>(next32()) * n;
                low = static_cast<std::uint32_t>(m);
            }
        }
        return static_cast<std::uint32_t>(m >> 32);
    }

    // Draws made so far (bounded draws, not raw words).
    std::uint64_t draws() const { return m_draws; }

    std::uint64_t next64() {
        const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const std::uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint32_t next32() { return static_cast<std::uint32_t>(next64() >> 32); }

    std::uint64_t m_s[4] = {};
    std::uint64_t m_draws = 0;
};

}  // namespace tavrel
