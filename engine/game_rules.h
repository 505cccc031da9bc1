#pragma once

// The game's rules as numbers, each held here once: which unit types are ships, defences and
// domes, how long a battle lasts, when a damaged unit may explode, and what a battle leaves to
// collect.

#include <cstdint>

namespace tavrel {

// Unit types 1..15 are ships, 16..21 defence installations, 22 and 23 shield domes.
inline constexpr int kLastShipType = 15;
inline constexpr int kFirstDefenceType = 16;
inline constexpr int kLastDefenceType = 21;
inline constexpr int kSmallDomeType = 22;
inline constexpr int kLargeDomeType = 23;

// A battle lasts at most this many rounds.
inline constexpr int kMaxRounds = 10;

// A unit hit below this share of its full hull, in percent, may explode: ships below 50 %,
// defences and domes below 30 %.
inline constexpr std::uint32_t kShipExplosionShare = 50;
inline constexpr std::uint32_t kOtherExplosionShare = 30;

// What a battle leaves as debris: this share of the cost of every unit destroyed on both sides.
struct Fraction {
    std::int64_t numerator, denominator;
};
inline constexpr Fraction kDebrisShare{3, 10};

// What one collector carries, in both resources together.
inline constexpr std::int64_t kCollectorCapacity = 20000;

}  // namespace tavrel
