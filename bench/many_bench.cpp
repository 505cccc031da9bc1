// Many battles of one set-up, as the window and tavrel-battle --runs fight them: battles per
// second on one thread and on every core, the per-battle set-up cost, and the time and memory
// of the statistics of 100 000 battles.
//
//   cmake --build <dir> --target many_bench
//   <dir>/bench/many_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=3

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "bench/heap_count.h"
#include "engine/battle.h"
#include "simbridge/batch.h"
#include "simbridge/statistics.h"
#include "tests/engine/support/probes.h"

namespace {

tavrel::Technology combat(std::int32_t level) {
    tavrel::Technology t;
    t.attack = t.hull = t.shield = level;
    return t;
}

// engine_bench's set-up A (a million fighters against a wall of defences behind both domes,
// levels 10), its counts divided by divisor: 1, 10 or 100.
tavrel::BattleSetup setupA(std::int32_t divisor) {
    tavrel::BattleSetup s;
    s.tech.attacker = combat(10);
    s.tech.defender = combat(10);
    s.attackerCounts[3] = 1000000 / divisor;
    s.defenderCounts[16] = 200000 / divisor;
    s.defenderCounts[17] = 100000 / divisor;
    s.defenderCounts[18] = 20000 / divisor;
    s.defenderCounts[19] = 5000 / divisor;
    s.defenderCounts[20] = 5000 / divisor;
    s.defenderCounts[21] = 1000 / divisor;
    s.defenderCounts[22] = 1;
    s.defenderCounts[23] = 1;
    return s;
}

unsigned cores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// Battles per second of a batch; args: divisor of A, threads (0: one per core), battles. Every
// thread count fights the same battles.
void BM_Batch(benchmark::State& state) {
    const auto divisor = static_cast<std::int32_t>(state.range(0));
    const unsigned threads = state.range(1) == 0 ? cores() : static_cast<unsigned>(state.range(1));
    const auto runs = static_cast<std::int32_t>(state.range(2));
    const tavrel::BattleSetup setup = setupA(divisor);
    // One seed for every repetition and thread count: battles differ in length by their draws, so
    // only the same battles make one thread's rate and fifteen threads' comparable.
    constexpr std::uint64_t kSeed = 1;
    for (auto _ : state) {
        tavrel::BattleSample sample(setup, runs);
        const tavrel::BatchResult r = tavrel::runBatch(setup, runs, threads, kSeed, &sample);
        benchmark::DoNotOptimize(r.tally.attackerWins);
    }
    state.counters["threads"] = threads;
    state.counters["units"] = static_cast<double>(tavrel::unitTotal(setup));
    state.counters["battles_per_s"] = benchmark::Counter(
        static_cast<double>(runs), benchmark::Counter::kIsIterationInvariantRate);
}

// The machine's own ceiling for BM_Batch's efficiency, in the same run: a fixed amount of work
// per thread on 1 thread and on every core, so that a shared or throttled machine shows as such.
// With bytes 0 the work is arithmetic alone; otherwise it also hits a buffer of that many bytes
// per thread at random, as a battle hits its units. args: bytes, threads (0: one per core).
void BM_Ceiling(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    const unsigned threads = state.range(1) == 0 ? cores() : static_cast<unsigned>(state.range(1));
    constexpr std::uint64_t kSteps = std::uint64_t{1} << 24;
    auto work = [bytes](std::uint64_t seed) {
        // A power of two of cells, so that a mask picks the slot.
        std::vector<double> cells(std::bit_ceil(bytes / sizeof(double)), 1e9);
        std::uint64_t x = seed * 0x9E3779B97F4A7C15u | 1;
        for (std::uint64_t i = 0; i < kSteps; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            cells[x & (cells.size() - 1)] -= 0.5;
        }
        return cells[0];
    };
    for (auto _ : state) {
        std::vector<std::thread> pool;
        std::vector<double> out(threads);
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back([&, t] { out[t] = work(t + 1); });
        for (std::thread& th : pool)
            th.join();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["threads"] = threads;
    state.counters["steps_per_s"] = benchmark::Counter(
        static_cast<double>(kSteps) * threads, benchmark::Counter::kIsIterationInvariantRate);
}

// What a thread spends on a battle before its first shot, on a Battle it reuses: building the
// groups (reached through the test probe, the set-up step being private) and the unit lists.
void BM_SetUp(benchmark::State& state) {
    const tavrel::BattleSetup setup = setupA(static_cast<std::int32_t>(state.range(0)));
    tavrel::Battle battle;
    battle.tech = setup.tech;
    battle.attackerCounts = setup.attackerCounts;
    battle.defenderCounts = setup.defenderCounts;
    tavrel::Random rng(1);
    battle.simulate(rng);
    for (auto _ : state) {
        tavrel::BattleProbe::planGroups(battle);
        battle.buildUnits();
        benchmark::DoNotOptimize(battle.unitsAlive(1));
    }
}

// One whole battle on a reused Battle, for the set-up's share of it.
void BM_OneBattle(benchmark::State& state) {
    const tavrel::BattleSetup setup = setupA(static_cast<std::int32_t>(state.range(0)));
    tavrel::Battle battle;
    battle.tech = setup.tech;
    battle.attackerCounts = setup.attackerCounts;
    battle.defenderCounts = setup.defenderCounts;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        tavrel::Random rng(seed++);
        benchmark::DoNotOptimize(battle.simulate(rng).rounds);
    }
}

// The statistics of 100 000 battles of A/100, each with its own losses and survivors: the
// time of summarize and the peak memory of the sample and the summary together.
void BM_Statistics(benchmark::State& state) {
    constexpr std::int32_t kBattles = 100'000;
    const tavrel::BattleSetup setup = setupA(100);
    const std::size_t before = tavrel::bench::resetHeapPeak();
    tavrel::BattleSample sample(setup, kBattles);
    tavrel::Random rng(7);
    for (std::int32_t b = 0; b < kBattles; ++b) {
        tavrel::ShipCounts attackerLeft{}, defenderLeft{};
        for (int t = 1; t <= tavrel::kTypeCount; ++t) {
            attackerLeft[t] = setup.attackerCounts[t] > 0
                                  ? static_cast<std::int32_t>(rng.below(
                                        static_cast<std::uint32_t>(setup.attackerCounts[t])))
                                  : 0;
            defenderLeft[t] = setup.defenderCounts[t] > 0
                                  ? static_cast<std::int32_t>(rng.below(
                                        static_cast<std::uint32_t>(setup.defenderCounts[t])))
                                  : 0;
        }
        sample.record(b, 1 + static_cast<std::int32_t>(rng.below(10)),
                      static_cast<std::int32_t>(rng.below(3)) - 1, attackerLeft, defenderLeft);
    }
    for (auto _ : state) {
        const tavrel::BattleStatistics st = tavrel::summarize(sample, 1);
        benchmark::DoNotOptimize(st.collectors95);
    }
    state.counters["battles"] = kBattles;
    state.counters["peak_MB"] = static_cast<double>(tavrel::bench::heapPeak() - before) / 1e6;
}

}  // namespace

// clang-format off
BENCHMARK(BM_Batch)->ArgNames({"div", "threads", "battles"})
    ->Args({100, 1, 900})->Args({100, 0, 900})
    ->Args({10,  1, 90}) ->Args({10,  4, 90}) ->Args({10, 8, 90}) ->Args({10,  0, 90})
    ->Args({1,   1, 15}) ->Args({1,   0, 15})
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Ceiling)->ArgNames({"bytes", "threads"})
    ->Args({0, 1}) ->Args({0, 0}) ->Args({2 << 20, 1}) ->Args({2 << 20, 0})
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SetUp)->ArgName("div")->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneBattle)->ArgName("div")->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);
// clang-format on

BENCHMARK_MAIN();
