// Large battles through the engine (and the smallest through the plain model): shots,
// time per shot and the peak of heap memory per unit while a battle runs.
//
//   cmake --build <dir> --target engine_bench && <dir>/bench/engine_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "bench/heap_count.h"
#include "bench/scenario_a.h"
#include "engine/battle.h"
#include "literal_battle.h"
#include "tests/engine/support/probes.h"

namespace {

using tavrel::Battle;
using Counts = std::array<std::int32_t, tavrel::kTypeCount + 1>;

struct Scenario {
    tavrel::TechLevels tech;
    Counts ships1{}, ships2{};
};

tavrel::Technology combat(std::int32_t level) {
    tavrel::Technology t;
    t.attack = t.hull = t.shield = level;
    return t;
}

// A (bench/scenario_a.h), levels 10 on both sides.
Scenario scenarioA(double scale) {
    Scenario s;
    s.tech.attacker = combat(10);
    s.tech.defender = combat(10);
    tavrel::bench::scenarioACounts(scale, s.ships1, s.ships2);
    return s;
}

// A without its domes: every shot searches for a random living target.
Scenario scenarioNoDomes(double scale) {
    Scenario s = scenarioA(scale);
    s.ships2[tavrel::kSmallDomeType] = 0;
    s.ships2[tavrel::kLargeDomeType] = 0;
    return s;
}

// B: corvettes and frigates against lasers and rocket batteries, levels 0.
Scenario scenarioB() {
    Scenario s;
    s.ships1[5] = 700000;
    s.ships1[6] = 100000;
    s.ships2[21] = 20000;
    s.ships2[16] = 100000;
    return s;
}

double units(const Scenario& s) {
    double n = 0;
    for (int t = 1; t <= tavrel::kTypeCount; ++t)
        n += s.ships1[t] + s.ships2[t];
    return n;
}

constexpr std::uint64_t kSeed = 20240607;

void report(benchmark::State& state, const Scenario& s, std::uint64_t shots, double seconds,
            std::size_t peakBytes, std::int32_t rounds, std::int32_t outcome) {
    state.counters["shots"] = static_cast<double>(shots);
    state.counters["ns_per_shot"] = seconds * 1e9 / static_cast<double>(shots);
    state.counters["units"] = units(s);
    state.counters["peak_bytes_per_unit"] = static_cast<double>(peakBytes) / units(s);
    state.counters["rounds"] = rounds;
    state.counters["outcome"] = outcome;
}

// `battles` battles in a row on one Battle object, as one thread of a many-battle run fights
// them, each from its own seed; the figures are those of all of them together. lastRound ends
// each battle after that many rounds at most.
// prefetchFrom: the target units from which a side firing alone fetches its coming targets
// early, the engine's own choice when negative.
void runEngine(benchmark::State& state, const Scenario& s, std::int32_t battles = 1,
               std::int32_t lastRound = 10, std::int64_t prefetchFrom = -1) {
    for (auto _ : state) {
        Battle battle;
        tavrel::BattleProbe::setLastRound(battle, lastRound);
        if (prefetchFrom >= 0)
            tavrel::BattleProbe::setPrefetchFrom(battle, static_cast<std::uint32_t>(prefetchFrom));
        battle.tech = s.tech;
        battle.attackerCounts = s.ships1;
        battle.defenderCounts = s.ships2;
        const std::size_t base = tavrel::bench::resetHeapPeak();
        std::uint64_t shots = 0;
        tavrel::BattleResult fought;
        const auto start = std::chrono::steady_clock::now();
        for (std::int32_t i = 0; i < battles; ++i) {
            tavrel::Random rng(kSeed + static_cast<std::uint64_t>(i));
            fought = battle.simulate(rng);
            shots += battle.shots();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        report(state, s, shots, took.count(), tavrel::bench::heapPeak() - base, fought.rounds,
               static_cast<std::int32_t>(fought.outcome));
    }
}

void runModel(benchmark::State& state, const Scenario& s) {
    for (auto _ : state) {
        tavrel::Random rng(kSeed);
        const std::size_t base = tavrel::bench::resetHeapPeak();
        const auto start = std::chrono::steady_clock::now();
        const tavrel::literal::Result r =
            tavrel::literal::simulate(s.tech, s.ships1, s.ships2, rng);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        report(state, s, r.shots, took.count(), tavrel::bench::heapPeak() - base, r.rounds,
               r.outcome);
    }
}

// The floor of a searching shot, for the engine's time per shot to be held against in the same
// run: the bare work of a shot on lists that keep each group's living units dense, in a battle of
// the shape of A without domes. Each side fires alone, the defence first, for up to ten rounds;
// a shot is the draw below the living count, the k-th living unit found from the groups' counts,
// shield then hull, and a destroyed unit's slot taken by its group's last unit. No explosion
// test and no other bookkeeping: a floor, not a battle.
struct FloorSide {
    struct Group {
        float attack = 0, shield = 0, hull = 0;
        std::vector<tavrel::UnitState<float>> units;
        std::uint32_t alive = 0;
    };
    std::vector<Group> groups;
    std::uint32_t alive = 0;
};

// The side's units fresh, on the buffers of the side's last battle.
void setUpFloorSide(FloorSide& side, const Counts& counts, const tavrel::Technology& tech) {
    std::size_t groups = 0;
    side.alive = 0;
    for (int t = 1; t <= tavrel::kTypeCount; ++t) {
        if (counts[t] < 1)
            continue;
        if (side.groups.size() <= groups)
            side.groups.emplace_back();
        FloorSide::Group& g = side.groups[groups++];
        g.attack = static_cast<float>(tavrel::unitAttack(t, tech));
        g.shield = static_cast<float>(tavrel::unitShield(t, tech));
        g.hull = static_cast<float>(tavrel::unitHull(t, tech));
        g.units.assign(static_cast<std::size_t>(counts[t]), {g.shield, g.hull});
        g.alive = static_cast<std::uint32_t>(counts[t]);
        side.alive += g.alive;
    }
    side.groups.resize(groups);
}

// Every unit of `att` fires once at `def`; the shots fired.
std::uint64_t floorRound(const FloorSide& att, FloorSide& def, tavrel::Random::Cursor& draws) {
    std::uint64_t shots = 0;
    for (const FloorSide::Group& shooters : att.groups) {
        const double attack = shooters.attack;
        for (std::uint32_t i = 0; i < shooters.alive && def.alive > 0; ++i, ++shots) {
            std::uint32_t k = draws.below(def.alive);
            std::size_t g = 0;
            while (k >= def.groups[g].alive)
                k -= def.groups[g++].alive;
            FloorSide::Group& tg = def.groups[g];
            tavrel::UnitState<float>& u = tg.units[k];
            const double shield = u.shield;
            if (attack >= shield) {
                const double hull = u.hull - attack + shield;
                if (hull <= 0) {
                    u = tg.units[--tg.alive];
                    --def.alive;
                    continue;
                }
                u.hull = static_cast<float>(hull);
                u.shield = 0;
            } else {
                u.shield = static_cast<float>(shield - attack);
            }
        }
    }
    return shots;
}

void BM_SearchFloor(benchmark::State& state, double scale, std::int32_t battles) {
    const Scenario s = scenarioNoDomes(scale);
    for (auto _ : state) {
        std::uint64_t shots = 0;
        FloorSide attacker, defender;
        const auto start = std::chrono::steady_clock::now();
        for (std::int32_t i = 0; i < battles; ++i) {
            setUpFloorSide(attacker, s.ships1, s.tech.attacker);
            setUpFloorSide(defender, s.ships2, s.tech.defender);
            tavrel::Random rng(kSeed + static_cast<std::uint64_t>(i));
            tavrel::Random::Cursor draws(rng);
            for (int round = 0;
                 round < tavrel::kMaxRounds && attacker.alive > 0 && defender.alive > 0; ++round) {
                shots += floorRound(defender, attacker, draws);
                shots += floorRound(attacker, defender, draws);
                for (FloorSide* side : {&attacker, &defender}) {
                    for (FloorSide::Group& g : side->groups) {
                        for (std::uint32_t u = 0; u < g.alive; ++u)
                            g.units[u].shield = g.shield;
                    }
                }
            }
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        report(state, s, shots, took.count(), 0, 0, 0);
    }
}

void BM_EngineNoDomes(benchmark::State& state, double scale, std::int32_t battles) {
    runEngine(state, scenarioNoDomes(scale), battles);
}

// The same battles with the coming targets fetched early by every side firing alone, or by
// none, for where the engine starts to fetch them (Battle::prefetchFromSlots): run with
// --benchmark_filter='NoDomes'.
void BM_EngineNoDomesFetchAlways(benchmark::State& state, double scale, std::int32_t battles) {
    runEngine(state, scenarioNoDomes(scale), battles, 10, 0);
}
void BM_EngineNoDomesFetchNever(benchmark::State& state, double scale, std::int32_t battles) {
    runEngine(state, scenarioNoDomes(scale), battles, 10, std::int64_t{1} << 31);
}

void BM_EngineA(benchmark::State& state) {
    runEngine(state, scenarioA(1));
}
// A x 0.01, a hundred battles in a row: a battle lasts about a millisecond.
void BM_EngineA_x001(benchmark::State& state) {
    runEngine(state, scenarioA(0.01), 100);
}
// A x 0.1 (C) ten battles in a row.
void BM_EngineA_x01(benchmark::State& state) {
    runEngine(state, scenarioA(0.1), 10);
}
void BM_EngineA_x10(benchmark::State& state) {
    runEngine(state, scenarioA(10));
}
// Scenario A over the six rounds that the peer simulator ogamesim fights, for bench/compare_peer:
// the engine's later rounds cost more per shot (fewer shots that a dome takes unchanged, more
// damaged targets to destroy), so a time per shot over ten rounds against one over six would not
// compare the same battle.
constexpr std::int32_t kPeerRounds = 6;
void BM_EngineA_R6(benchmark::State& state) {
    runEngine(state, scenarioA(1), 1, kPeerRounds);
}
void BM_EngineA_x001_R6(benchmark::State& state) {
    runEngine(state, scenarioA(0.01), 100, kPeerRounds);
}
void BM_EngineA_x01_R6(benchmark::State& state) {
    runEngine(state, scenarioA(0.1), 10, kPeerRounds);
}
void BM_EngineA_x10_R6(benchmark::State& state) {
    runEngine(state, scenarioA(10), 1, kPeerRounds);
}
void BM_EngineB(benchmark::State& state) {
    runEngine(state, scenarioB());
}
void BM_EngineC(benchmark::State& state) {
    runEngine(state, scenarioA(0.1));
}
void BM_LiteralC(benchmark::State& state) {
    runModel(state, scenarioA(0.1));
}

}  // namespace

// Each repetition repeats the same seeded battles; the median of the repetitions smooths out a
// busy machine.
BENCHMARK(BM_EngineA)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineC)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineA_x001)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineA_x01)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineA_x10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineA_R6)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineA_x001_R6)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineA_x01_R6)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineA_x10_R6)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// A without domes at 1 333 to 1 331 000 units, through the engine and on the floor's dense lists;
// run them together: --benchmark_filter='NoDomes|SearchFloor'.
BENCHMARK_CAPTURE(BM_EngineNoDomes, x0001, 0.001, 300)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFloor, x0001, 0.001, 300)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomes, x001, 0.01, 30)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFloor, x001, 0.01, 30)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomes, x01, 0.1, 3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFloor, x01, 0.1, 3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomes, x1, 1.0, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFloor, x1, 1.0, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomesFetchAlways, x003, 0.03, 10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomesFetchNever, x003, 0.03, 10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomesFetchAlways, x01, 0.1, 3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomesFetchNever, x01, 0.1, 3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomesFetchAlways, x03, 0.3, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomesFetchNever, x03, 0.3, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomesFetchAlways, x1, 1.0, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomesFetchNever, x1, 1.0, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomesFetchAlways, x10, 10.0, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineNoDomesFetchNever, x10, 10.0, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The plain model takes a second a battle: once is enough to see the factor.
BENCHMARK(BM_LiteralC)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Seven repetitions with their aggregates alone unless the command line says otherwise;
// bench/compare_peer asks for one at a time, to run them in turns with the peer.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    const auto given = [&](std::string_view flag) {
        return std::any_of(args.begin() + 1, args.end(),
                           [flag](const char* a) { return std::string_view(a).starts_with(flag); });
    };
    static char repetitions[] = "--benchmark_repetitions=7";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!given("--benchmark_repetitions")) {
        args.push_back(repetitions);
        if (!given("--benchmark_report_aggregates_only"))
            args.push_back(aggregates);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
