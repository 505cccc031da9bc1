// tavrel-battle: the battle of a simulator address, fought on the command line.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "cli/options.h"
#include "cli/output.h"
#include "engine/random.h"
#include "simbridge/batch.h"
#include "simbridge/figures.h"
#include "simbridge/page_query.h"
#include "simbridge/report.h"
#include "simbridge/statistics.h"
#include "tavrel/version.h"

namespace {

using namespace tavrel;

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

void printFigures(const cli::Options& options, const PageFigures& figures,
                  const BattleStatistics* stats) {
    if (options.json) {
        std::cout << cli::figuresJson(figures, stats) << "\n";
    } else {
        for (const std::string& statement : pageStatements(figures, "."))
            std::cout << statement << "\n";
    }
    std::cout.flush();
}

// One battle of a seeded batch, fought alone: what the page would show had the request been
// that battle only, or its round-by-round report. Only a report watches the rounds, since a
// watched battle takes the engine's plain path throughout.
int runOneBattle(const cli::Options& options, const BattleSetup& setup) {
    const auto start = std::chrono::steady_clock::now();
    BattleReport report;
    if (options.report)
        report = reportBattle(setup, *options.seed, *options.battle);
    else
        report.result = fightBattle(setup, *options.seed, *options.battle);
    const FoughtBattle& fought = report.result;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (options.report) {
        std::cout << (options.json ? reportJson(report) + "\n" : tabSeparated(reportTable(report)));
        std::cout.flush();
    } else {
        Tally tally;
        tally.add(fought.rounds, fought.outcome, fought.left1, fought.left2);
        printFigures(options, computeFigures(setup, tally), nullptr);
    }
    if (options.stats)
        std::fprintf(stderr, "battle: %d\nseed: %llu\nshots: %llu\nwall time: %.6f s\n",
                     *options.battle, static_cast<unsigned long long>(*options.seed),
                     static_cast<unsigned long long>(fought.shots), wall.count());
    return 0;
}

int run(const cli::Options& options) {
    ParamList params;
    params.replace(splitParams(options.address, "&"));
    if (!isSimulationRequest(params)) {
        std::cerr << "tavrel-battle: not a simulation request: the address has no sim=1 after "
                     "an \"&\" (or as the whole query)\n";
        return kExitRefused;
    }
    const BattleSetup setup = readSetup(params);
    if (const std::string refusal = sizeRefusal(setup); !refusal.empty()) {
        std::cerr << "tavrel-battle: " << refusal << "\n";
        return kExitRefused;
    }

    if (options.battle)
        return runOneBattle(options, setup);

    const unsigned threads = chooseThreads(options.threads.value_or(0), options.runs, setup);
    const std::uint64_t seed = options.seed ? *options.seed : Random::clockSeed();

    const auto start = std::chrono::steady_clock::now();
    std::optional<BattleSample> sample;
    if (options.json && options.runs <= cli::kMaxSampledRuns)
        sample.emplace(setup, options.runs);
    const BatchResult batch =
        runBatch(setup, options.runs, threads, seed, sample ? &*sample : nullptr);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;

    std::optional<BattleStatistics> stats;
    if (sample)
        stats = summarize(*sample, seed);
    printFigures(options, computeFigures(setup, batch.tally), stats ? &*stats : nullptr);

    if (options.stats) {
        const double nsPerShot =
            batch.shots == 0 ? 0.0 : wall.count() * 1e9 / static_cast<double>(batch.shots);
        std::fprintf(stderr,
                     "runs: %d\nthreads: %u\nseed: %llu\nshots: %llu\ndraws: %llu\n"
                     "wall time: %.6f s\nns per shot: %.2f\n",
                     options.runs, threads, static_cast<unsigned long long>(seed),
                     static_cast<unsigned long long>(batch.shots),
                     static_cast<unsigned long long>(batch.draws), wall.count(), nsPerShot);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    const auto parsed = cli::parseOptions(args);
    if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
        std::cerr << "tavrel-battle: " << error->message << "\n" << cli::usageLine();
        return kExitUsage;
    }
    const auto& options = std::get<cli::Options>(parsed);
    if (options.help) {
        std::cout << cli::helpText();
        return 0;
    }
    if (options.version) {
        std::cout << "tavrel-battle " << kVersionText << "\n";
        return 0;
    }
    try {
        return run(options);
    } catch (const std::bad_alloc&) {
        std::cerr << "tavrel-battle: not enough memory for this battle\n";
    } catch (const std::exception& e) {
        std::cerr << "tavrel-battle: the battle failed: " << e.what() << "\n";
    }
    return kExitRefused;
}
