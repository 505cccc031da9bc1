// One side of bench/compare_builds: a kind of battle of bench/battle_kinds.h through one build's
// engine, compiled with that build's sources and its namespace renamed (-Dtavrel=...), so that
// two builds share one program. SIDE_FN names the entry point.

#include <chrono>
#include <cstdint>

#include "bench/battle_kinds.h"
#include "engine/battle.h"

namespace {

tavrel::Technology combat(const tavrel::bench::KindLevels& level) {
    tavrel::Technology t;
    t.attack = level.attack;
    t.shield = level.shield;
    t.hull = level.hull;
    return t;
}

}  // namespace

// `battles` battles of a kind at a scale on one Battle, from consecutive seeds, as a thread of a
// many-battle run fights them; ns per shot, or a negative number for an unknown kind.
extern "C" double SIDE_FN(const char* kind, double scale, int battles, std::uint64_t seed) {
    static tavrel::Battle battle;  // kept, as a thread of a many-battle run keeps its own
    tavrel::bench::KindLevels one, two;
    if (!tavrel::bench::battleKind(kind, scale, one, two, battle.attackerCounts,
                                   battle.defenderCounts))
        return -1;
    battle.tech.attacker = combat(one);
    battle.tech.defender = combat(two);
    std::uint64_t shots = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < battles; ++i) {
        tavrel::Random rng(seed + static_cast<std::uint64_t>(i));
        battle.simulate(rng);
        shots += battle.shots();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() * 1e9 / static_cast<double>(shots);
}
