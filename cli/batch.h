#pragma once

#include <cstdint>

#include "simbridge/figures.h"

namespace tavrel::cli {

// The sums of a batch of runs.
struct BatchResult {
    Tally tally;
    std::uint64_t shots = 0;
    std::uint64_t draws = 0;
};

// The seed of run number run of a batch seeded with seed. Every run has a stream of its own, so
// which thread fights it does not matter.
std::uint64_t runSeed(std::uint64_t seed, std::int64_t run);

// How many of the wanted threads can each own a battle of units units within half of
// memoryBytes, at a generous estimate per unit; at least 1. Fewer threads only cost time, since
// the result does not depend on their number.
unsigned threadsForMemory(unsigned wanted, std::int64_t units, std::int64_t memoryBytes);

// Fights runs battles of the setup on threads threads (at least 1) and adds them up. The result
// depends on seed and runs only. An exception from any run is rethrown here.
BatchResult runBatch(const BattleSetup& setup, std::int32_t runs, unsigned threads,
                     std::uint64_t seed);

}  // namespace tavrel::cli
