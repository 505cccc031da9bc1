// tavrel-battle: the battle of a simulator address, fought on the command line.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/grid.h"
#include "analysis/sweep.h"
#include "cli/analysis_output.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/plan_command.h"
#include "engine/random.h"
#include "simbridge/report.h"
#include "simbridge/request.h"
#include "tavrel/version.h"

namespace {

using namespace tavrel;

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitOutputLost = 3;

// Standard output, written through at once and checked: what the program prints is all it
// gives, so a full disk, a closed output or a reader that has gone make it fail, not succeed in
// silence. After the first failure nothing more is tried.
class Output {
  public:
    void print(std::string_view text) {
        if (m_error != 0)
            return;
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0)
            m_error = errno != 0 ? errno : EIO;
    }
    // The error of the first write that failed; 0 when none did.
    int error() const { return m_error; }

  private:
    int m_error = 0;
};

Output standardOutput;

// What the page would receive, or its figures and statistics as JSON.
void printResults(const cli::Options& options, const FoughtRequest& fought) {
    if (options.json) {
        standardOutput.print(cli::requestJson(fought) + "\n");
    } else {
        std::string text;
        for (const std::string& statement : fought.statements)
            text += statement + "\n";
        standardOutput.print(text);
    }
}

// --stats of one battle.
void printBattleStats(std::int32_t battle, std::uint64_t seed, std::uint64_t shots,
                      std::chrono::duration<double> wall) {
    std::fprintf(stderr, "battle: %d\nseed: %llu\nshots: %llu\nwall time: %.6f s\n", battle,
                 static_cast<unsigned long long>(seed), static_cast<unsigned long long>(shots),
                 wall.count());
}

// Battle K's round-by-round report: a replay that watches the rounds, which takes the engine's
// plain path throughout, so it is fought apart from the request's road.
int reportOneBattle(const cli::Options& options, const BattleSetup& setup) {
    const auto start = std::chrono::steady_clock::now();
    const BattleReport report = reportBattle(setup, *options.seed, *options.battle);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    standardOutput.print(options.json     ? reportJson(report) + "\n"
                         : options.byType ? tabSeparated(reportTypeTable(report))
                                          : tabSeparated(reportTable(report)));
    if (options.stats)
        printBattleStats(*options.battle, *options.seed, report.result.shots, wall);
    return 0;
}

// The precision that --until asks for.
std::optional<PrecisionGoal> precisionGoal(const cli::Options& options) {
    if (!options.until)
        return std::nullopt;
    return PrecisionGoal{*options.until, options.maxRuns.value_or(kDefaultMostBattles),
                         kPrecisionBlock};
}

// Whether the statistics of --json fit in memory: kept for at most cli::kMaxSampledRuns battles.
bool statisticsFit(const cli::Options& options) {
    return (options.until ? options.maxRuns.value_or(kDefaultMostBattles) : options.runs) <=
           cli::kMaxSampledRuns;
}

// --sweep and --grid: every point fought as a request of its own seed, then the table or JSON.
int fightManyPoints(const cli::Options& options, const BattleSetup& base) {
    const std::vector<BattleSetup> setups =
        options.sweep ? sweepSetups(base, *options.sweep) : gridSetups(base, *options.grid);
    if (const std::string refusal = pointsRefusal(setups); !refusal.empty()) {
        std::cerr << "tavrel-battle: " << refusal << "\n";
        return kExitRefused;
    }
    PointSettings settings;
    settings.runs = options.runsGiven ? options.runs : cli::kPointRuns;
    settings.precision = precisionGoal(options);
    settings.threads = options.threads.value_or(0);
    settings.seed = options.seed ? *options.seed : Random::clockSeed();
    settings.keepStatistics = options.json && statisticsFit(options);
    settings.countByType = options.byType;

    const auto start = std::chrono::steady_clock::now();
    std::string printed;
    std::int64_t battles = 0;
    if (options.sweep) {
        const Sweep sweep = fightSweep(base, *options.sweep, settings);
        for (const FoughtRequest& point : sweep.points)
            battles += point.tally.runs;
        printed = options.json ? cli::sweepJson(sweep) + "\n" : cli::sweepTable(sweep, settings);
    } else {
        const Grid grid = fightGrid(base, *options.grid, settings);
        for (const FoughtRequest& cell : grid.cells)
            battles += cell.tally.runs;
        printed = options.json ? cli::gridJson(grid) + "\n" : cli::gridTable(grid, settings);
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    standardOutput.print(printed);
    if (options.stats)
        std::fprintf(stderr,
                     "points: %zu\nbattles: %lld\nseed: %llu\nwall time: %.6f s\n"
                     "battles per second: %.1f\n",
                     setups.size(), static_cast<long long>(battles),
                     static_cast<unsigned long long>(settings.seed), wall.count(),
                     static_cast<double>(battles) / wall.count());
    return 0;
}

int run(const cli::Options& options) {
    if (options.plan)
        return cli::runPlan(options, [](std::string_view text) { standardOutput.print(text); });
    const RequestReading request = readRequest(options.address);
    if (request.kind == RequestKind::NotARequest) {
        std::cerr << "tavrel-battle: not a simulation request: the address has no sim=1 after "
                     "an \"&\" (or as the whole query)\n";
        return kExitRefused;
    }
    if (options.sweep || options.grid)
        return fightManyPoints(options, request.setup);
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
    order.precision = precisionGoal(options);
    order.keepStatistics = options.json && !options.battle && statisticsFit(options);
    order.countByType = options.byType;

    const auto start = std::chrono::steady_clock::now();
    const FoughtRequest fought = fightRequest(order);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    printResults(options, fought);
    if (fought.precision && !options.json)
        std::cerr << cli::precisionNote(*fought.precision);

    if (options.stats && options.battle) {
        printBattleStats(*options.battle, order.seed, fought.shots, wall);
    } else if (options.stats) {
        const double nsPerShot =
            fought.shots == 0 ? 0.0 : wall.count() * 1e9 / static_cast<double>(fought.shots);
        std::fprintf(stderr,
                     "runs: %d\nthreads: %u\nseed: %llu\nshots: %llu\ndraws: %llu\n"
                     "wall time: %.6f s\nns per shot: %.2f\n",
                     static_cast<int>(fought.tally.runs), fought.threads,
                     static_cast<unsigned long long>(order.seed),
                     static_cast<unsigned long long>(fought.shots),
                     static_cast<unsigned long long>(fought.draws), wall.count(), nsPerShot);
    }
    return 0;
}

// The status to exit with once everything is printed: kExitOutputLost, said on standard error,
// when standard output lost any of it.
int checkedExit(int status) {
    int error = standardOutput.error();
    // Whatever reached standard output past those checks is flushed and checked as well.
    errno = 0;
    if (error == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        std::fprintf(stderr, "tavrel-battle: the output could not be written: %s\n",
                     std::strerror(error));
        return kExitOutputLost;
    }
    return status;
}

int runCommandLine(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    const auto parsed = cli::parseOptions(args);
    if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
        std::cerr << "tavrel-battle: " << error->message << "\n" << cli::usageLine();
        return kExitUsage;
    }
    const auto& options = std::get<cli::Options>(parsed);
    if (options.help) {
        standardOutput.print(cli::helpText());
        return 0;
    }
    if (options.version) {
        standardOutput.print("tavrel-battle " + std::string(kVersionText) + "\n");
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

}  // namespace

int main(int argc, char** argv) {
    return checkedExit(runCommandLine(argc, argv));
}
