#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/battle.h"
#include "simbridge/figures.h"
#include "simbridge/statistics.h"
#include "simbridge/type_totals.h"

namespace tavrel {

// The sums of a batch of runs.
struct BatchResult {
    Tally tally;
    std::uint64_t shots = 0;
    std::uint64_t draws = 0;
    bool stopped = false;  // the stop flag ended the batch early; the sums are incomplete
    // What each unit type did, for a batch that counts it.
    std::optional<TypeTotals> byType;

    // Adds the sums of other battles; stopped when either was.
    void merge(const BatchResult& other);
};

// What a running batch shows to, and takes from, another thread. Every field may be read while
// the batch runs.
struct BatchControl {
    std::atomic<bool> stop{false};             // set to end the batch soon
    std::atomic<std::int64_t> battlesDone{0};  // battles finished so far
    std::atomic<std::uint64_t> shots{0};       // shots of the battles finished so far
    // For a batch of one battle: its shots and its round while it is fought.
    std::atomic<std::uint64_t> battleShots{0};
    std::atomic<std::int32_t> round{0};
};

// The seed of run number run of a batch seeded with seed. Every run has a stream of its own, so
// which thread fights it does not matter.
std::uint64_t runSeed(std::uint64_t seed, std::int64_t run);

// One battle fought alone, as a batch would have fought it.
struct FoughtBattle {
    std::int32_t rounds = 0;
    std::int32_t outcome = 0;  // positive: attacker won, negative: defender won, 0 a draw
    ShipCounts attackerLeft{}, defenderLeft{};
    std::uint64_t shots = 0;
    bool stopped = false;  // the stop flag ended it; the other fields mean nothing then
};

// Fights battle number battle (from 1) of a batch of the setup seeded with seed, and only that
// one. It draws from the same stream as in the batch, runSeed(seed, battle - 1), so it ends as it
// did there, however many battles the batch had and however many threads fought them.
// observer, when given, receives the report of every round; the battle ends as it would unseen.
FoughtBattle fightBattle(const BattleSetup& setup, std::uint64_t seed, std::int64_t battle,
                         BatchControl* control = nullptr, RoundObserver* observer = nullptr);

// How many of the wanted threads can each own a battle of units units within half of
// memoryBytes, at the engine's estimate of a battle's memory (battleBytes); at least 1. Fewer
// threads only cost time, since the result does not depend on their number.
unsigned threadsForMemory(unsigned wanted, std::int64_t units, std::int64_t memoryBytes);

// The machine's memory in bytes, 0 when it cannot be told.
std::int64_t physicalMemory();

// The threads that battles battles of the setup are fought on: wanted, or with 0 one for each
// processor the process may use (usableProcessors), no more than the battles and no more than
// fit in memory; at least 1.
unsigned chooseThreads(unsigned wanted, std::int64_t battles, const BattleSetup& setup);

// Battles first .. last - 1 of a seeded batch, numbered from 0: battle k is fought from
// runSeed(seed, k), whatever else is fought with it.
struct RunRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t size() const { return last > first ? last - first : 0; }
};

// Fights the battles of runs of the setup on threads threads (at least 1) and adds them up. The
// result depends on the seed and the battles only, so blocks of one batch fought apart add up to
// the whole. Each battle's values also go into sample when one is given, battle k into its slot
// k (the sample holds at least runs.last battles). With byType the battles are observed, which
// takes the engine's plain path, and what each unit type did is summed. An exception from any
// battle is rethrown here.
BatchResult runBatch(const BattleSetup& setup, RunRange runs, unsigned threads, std::uint64_t seed,
                     BattleSample* sample = nullptr, BatchControl* control = nullptr,
                     bool byType = false);

// One of several batches fought at once: the battles runs of the setup, seeded with seed, each
// battle's values also going into sample when one is given, and what each unit type did counted
// with byType (as for runBatch).
struct BatchOrder {
    const BattleSetup* setup = nullptr;
    RunRange runs;
    std::uint64_t seed = 0;
    BattleSample* sample = nullptr;
    bool byType = false;
};

// Fights the battles of every order on threads threads, which take battles from all of them, and
// adds up each order's apart: each result is what runBatch gives for that order alone, so that
// many small batches (blocks of several set-ups on the same battles) keep every thread busy.
// control counts every battle, and only a single battle in all publishes its shots and round.
std::vector<BatchResult> runBatches(std::span<const BatchOrder> orders, unsigned threads,
                                    BatchControl* control = nullptr);

// The first runs battles of the batch.
inline BatchResult runBatch(const BattleSetup& setup, std::int32_t runs, unsigned threads,
                            std::uint64_t seed, BattleSample* sample = nullptr,
                            BatchControl* control = nullptr) {
    return runBatch(setup, RunRange{0, runs}, threads, seed, sample, control);
}

}  // namespace tavrel
