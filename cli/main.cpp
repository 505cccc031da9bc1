// tavrel-battle: the battle of a simulator address, fought on the command line.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/options.h"
#include "cli/output.h"
#include "engine/random.h"
#include "simbridge/report.h"
#include "simbridge/request.h"
#include "tavrel/version.h"

namespace {

using namespace tavrel;

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

void printStatements(const cli::Options& options, const FoughtRequest& fought) {
    if (options.json) {
        std::cout << cli::figuresJson(fought.figures, fought.statistics.get()) << "\n";
    } else {
        for (const std::string& statement : fought.statements)
            std::cout << statement << "\n";
    }
    std::cout.flush();
}

// Battle K's round-by-round report: a replay that watches the rounds, which takes the engine's
// plain path throughout, so it is fought apart from the request's road.
int reportOneBattle(const cli::Options& options, const BattleSetup& setup) {
    const auto start = std::chrono::steady_clock::now();
    const BattleReport report = reportBattle(setup, *options.seed, *options.battle);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    std::cout << (options.json ? reportJson(report) + "\n" : tabSeparated(reportTable(report)));
    std::cout.flush();
    if (options.stats)
        std::fprintf(stderr, "battle: %d\nseed: %llu\nshots: %llu\nwall time: %.6f s\n",
                     *options.battle, static_cast<unsigned long long>(*options.seed),
                     static_cast<unsigned long long>(report.result.shots), wall.count());
    return 0;
}

int run(const cli::Options& options) {
    const RequestReading request = readRequest(options.address);
    if (request.kind == RequestKind::NotARequest) {
        std::cerr << "tavrel-battle: not a simulation request: the address has no sim=1 after "
                     "an \"&\" (or as the whole query)\n";
        return kExitRefused;
    }
    if (request.kind == RequestKind::Refused) {
        std::cerr << "tavrel-battle: " << request.refusal << "\n";
        return kExitRefused;
    }
    if (options.battle && options.report)
        return reportOneBattle(options, request.setup);

    // --battle K is battle K of the seed's batch fought alone: what the page would show had the
    // request been that battle only.
    RequestOrder order;
    order.setup = request.setup;
    order.runs = options.battle ? 1 : options.runs;
    order.firstBattle = options.battle ? *options.battle - 1 : 0;
    order.threads = options.threads.value_or(0);
    order.seed = options.seed ? *options.seed : Random::clockSeed();
    order.keepStatistics = options.json && !options.battle && options.runs <= cli::kMaxSampledRuns;

    const auto start = std::chrono::steady_clock::now();
    const FoughtRequest fought = fightRequest(order);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    printStatements(options, fought);

    if (options.stats && options.battle) {
        std::fprintf(stderr, "battle: %d\nseed: %llu\nshots: %llu\nwall time: %.6f s\n",
                     *options.battle, static_cast<unsigned long long>(order.seed),
                     static_cast<unsigned long long>(fought.shots), wall.count());
    } else if (options.stats) {
        const double nsPerShot =
            fought.shots == 0 ? 0.0 : wall.count() * 1e9 / static_cast<double>(fought.shots);
        std::fprintf(stderr,
                     "runs: %d\nthreads: %u\nseed: %llu\nshots: %llu\ndraws: %llu\n"
                     "wall time: %.6f s\nns per shot: %.2f\n",
                     options.runs, fought.threads, static_cast<unsigned long long>(order.seed),
                     static_cast<unsigned long long>(fought.shots),
                     static_cast<unsigned long long>(fought.draws), wall.count(), nsPerShot);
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
