/*
 * Runs the planner for one command line: the options become a question, findPlan answers it, and
 * the answer goes to print as JSON or text. Problems and the optional run statistics go to stderr,
 * apart from the answer. The result is 2 for a question that cannot be read and 0 otherwise.
 */
#include "cli/plan_command.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "cli/plan_output.h"
#include "engine/random.h"
#include "planner/plan.h"
#include "simbridge/processors.h"

namespace tavrel::cli {

int runPlan(const Options& options, const std::function<void(std::string_view)>& print) {
    // Settled once, so the statistics report the very seed the question was built with, even one
    // from the clock.
    const std::uint64_t seed = options.seed ? *options.seed : Random::clockSeed();
    const PlanReading reading =
        planQuestion(options.planChoices, options.address, seed, options.threads.value_or(0));
    if (reading.problem) {
        std::cerr << "tavrel-battle: " << problemText(reading.problem) << "\n" << usageLine();
        return 2;
    }
    // Only the search is timed, not the reading or the printing.
    const auto start = std::chrono::steady_clock::now();
    const PlanAnswer answer = findPlan(reading.question);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    print(options.json ? planJson(reading.question, answer) + "\n"
                       : planText(reading.question, answer));
    if (options.stats) {
        // Keeps the rates from dividing by zero; the wall time itself is printed unchanged.
        const double seconds = wall.count() > 0 ? wall.count() : 1e-9;
        std::fprintf(stderr,
                     "candidates: %zu\nbattles: %lld\nthreads: %u\nseed: %llu\nwall time: %.6f s\n"
                     "candidates per second: %.1f\nbattles per second: %.0f\n",
                     answer.candidates.size(), static_cast<long long>(answer.battles),
                     options.threads.value_or(usableProcessors()),
                     static_cast<unsigned long long>(seed), wall.count(),
                     static_cast<double>(answer.candidates.size()) / seconds,
                     static_cast<double>(answer.battles + answer.recheck.tally.runs) / seconds);
    }
    return 0;
}

}  // namespace tavrel::cli
