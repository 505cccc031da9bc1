#pragma once

// Bit helpers and the instruction-set switches of the engine, in one place: every choice between
// a vector and a scalar twin is made from the macros defined here.

#include <array>
#include <bit>
#include <cstdint>

// The instruction-set switches the engine's vector and bit paths test, each set only where the
// build's target has it: the AVX-512 foundation and byte/word sets for 512-bit compares, the
// 256-bit integer vectors, the 128-bit vectors every x86-64 has, and pdep where it is fast (not on
// the AMD designs that run it as microcode).
#if defined(__AVX512F__)
#define TAVREL_AVX512F 1
#endif
#if defined(__AVX512BW__)
#define TAVREL_AVX512BW 1
#endif
#if defined(__AVX2__)
#define TAVREL_AVX2 1
#endif
#if defined(__SSE2__)
#define TAVREL_SSE2 1
#endif
#if defined(__BMI2__) && !defined(__znver1__) && !defined(__znver2__) && !defined(__bdver4__)
#define TAVREL_FAST_PDEP 1
#endif

#if defined(TAVREL_AVX512F) || defined(TAVREL_AVX2) || defined(TAVREL_FAST_PDEP)
#include <immintrin.h>
#elif defined(TAVREL_SSE2)
#include <emmintrin.h>
#endif

namespace tavrel::bits {

// Set bits of a word. On a machine without a popcount instruction the library call would cost
// more than the sums of neighbouring bits written out here.
inline std::uint32_t popcount(std::uint64_t x) {
#if defined(__POPCNT__)
    return static_cast<std::uint32_t>(std::popcount(x));
#else
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<std::uint32_t>((x * 0x0101010101010101ull) >> 56);
#endif
}

// kSelectInByte[b][k]: position of the k-th set bit of the byte b.
inline constexpr auto kSelectInByte = [] {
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

// Position of the k-th set bit (k counted from 0) of a word that has more than k set bits.
inline std::uint32_t selectInWord(std::uint64_t x, std::uint32_t k) {
#if defined(TAVREL_FAST_PDEP)
    // Deposits a single bit at the place of the k-th set bit.
    return static_cast<std::uint32_t>(std::countr_zero(_pdep_u64(std::uint64_t{1} << k, x)));
#else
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
#endif
}

}  // namespace tavrel::bits
