// One side of bench/compare_builds: scenario A scaled through one build's engine, compiled with
// that build's sources and its namespace renamed (-Dtavrel=...), so that two builds share one
// program. SIDE_FN names the entry point.

#include <chrono>
#include <cstdint>

#include "bench/scenario_a.h"
#include "engine/battle.h"

namespace {

tavrel::Technology combat(std::int32_t level) {
    tavrel::Technology t;
    t.attack = t.hull = t.shield = level;
    return t;
}

}  // namespace

// `battles` battles of scenario A x scale on one Battle, from consecutive seeds; ns per shot.
extern "C" double SIDE_FN(double scale, int battles, std::uint64_t seed) {
    static tavrel::Battle battle;  // kept, as a thread of a many-battle run keeps its own
    battle.tech.attacker = combat(10);
    battle.tech.defender = combat(10);
    tavrel::bench::scenarioACounts(scale, battle.attackerCounts, battle.defenderCounts);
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
