#pragma once

// The kinds of battle of bench/compare_peer_kinds, as unit counts and combat levels, so that a
// program that fights them through any build's engine (bench/compare_builds) fights the same
// battles as the script gives the peer. At scale 1 a kind has about a million units; every
// count but the domes' is multiplied by the scale and rounded, and TINY keeps its own size.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tavrel::bench {

// One side's combat levels: attack, shield and hull.
struct KindLevels {
    std::int32_t attack = 0, shield = 0, hull = 0;
};

// A unit group of a kind: side 1 or 2, type, count at scale 1, and whether the count is scaled.
struct KindUnits {
    int side = 0, type = 0;
    std::int32_t count = 0;
    bool scaled = true;
};

// Fills the levels and counts of kind `name` at `scale`; false when there is no such kind.
template <class Counts>
bool battleKind(const char* name, double scale, KindLevels& level1, KindLevels& level2,
                Counts& attacker, Counts& defender) {
    // Unit types by the codes compare_peer_kinds gives them.
    constexpr int I = 3, SHT = 4, KORV = 5, FR = 6, BB = 10, GAL = 14, RB = 16, IKL = 17, UFL = 18,
                  GRO = 19, FP = 20, LP = 21, MK = 22, BK = 23;
    static const KindUnits a[] = {{1, I, 1000000}, {2, RB, 200000},   {2, IKL, 100000},
                                  {2, UFL, 20000}, {2, GRO, 5000},    {2, FP, 5000},
                                  {2, LP, 1000},   {2, MK, 1, false}, {2, BK, 1, false}};
    static const KindUnits defence[] = {{1, I, 500000},  {2, RB, 400000},   {2, IKL, 200000},
                                        {2, UFL, 40000}, {2, GRO, 10000},   {2, FP, 10000},
                                        {2, LP, 2000},   {2, MK, 1, false}, {2, BK, 1, false}};
    static const KindUnits rapid[] = {
        {1, KORV, 250000}, {1, BB, 30000}, {2, RB, 500000}, {2, IKL, 220000}};
    static const KindUnits ships[] = {
        {1, I, 300000}, {1, SHT, 80000},  {1, KORV, 80000}, {1, FR, 30000}, {1, GAL, 10000},
        {2, I, 250000}, {2, SHT, 100000}, {2, KORV, 70000}, {2, FR, 40000}, {2, GAL, 20000}};
    static const KindUnits tiny[] = {{1, I, 40, false},  {1, SHT, 10, false}, {1, KORV, 6, false},
                                     {2, RB, 30, false}, {2, IKL, 10, false}, {2, UFL, 4, false},
                                     {2, MK, 1, false}};
    const KindUnits* units = nullptr;
    std::size_t n = 0;
    const auto take = [&](const auto& list, KindLevels one, KindLevels two) {
        units = list;
        n = sizeof list / sizeof list[0];
        level1 = one;
        level2 = two;
    };
    if (std::strcmp(name, "A") == 0 || std::strcmp(name, "NODOMES") == 0) {
        take(a, {10, 10, 10}, {10, 10, 10});
        // A without domes: its last two groups left out.
        if (std::strcmp(name, "NODOMES") == 0)
            n -= 2;
    } else if (std::strcmp(name, "DEFENCE") == 0) {
        take(defence, {10, 10, 10}, {10, 10, 10});
    } else if (std::strcmp(name, "RAPID") == 0) {
        take(rapid, {8, 8, 8}, {12, 12, 12});
    } else if (std::strcmp(name, "SHIPS") == 0) {
        take(ships, {11, 10, 12}, {10, 11, 10});
    } else if (std::strcmp(name, "TINY") == 0) {
        take(tiny, {8, 8, 8}, {8, 8, 8});
    } else {
        return false;
    }
    attacker = {};
    defender = {};
    for (std::size_t i = 0; i < n; ++i) {
        const KindUnits& u = units[i];
        const auto count =
            u.scaled ? static_cast<std::int32_t>(std::floor(u.count * scale + 0.5)) : u.count;
        (u.side == 1 ? attacker : defender)[static_cast<std::size_t>(u.type)] = count;
    }
    return true;
}

}  // namespace tavrel::bench
