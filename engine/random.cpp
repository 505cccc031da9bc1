// Seeding the battle generator: from a number, or from the clock when no seed is given.

#include "engine/random.h"

#include <chrono>

namespace tavrel {

namespace {

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

Random::Random(std::uint64_t seed) {
    // Lane by lane, its four state words in order.
    for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
        for (auto& word : m_s)
            word[lane] = splitmix64(seed);
    }
}

std::uint64_t Random::clockSeed() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(now);
}

Random Random::fromClock() {
    return Random(clockSeed());
}

}  // namespace tavrel
