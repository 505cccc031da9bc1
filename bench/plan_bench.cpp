// The planner on the raid: about 2000 defending units, four attacker types with maxima in
// the thousands. Times the answer on all cores, and fights the same battles again as
// tavrel-battle --runs would, each fleet's battles in one batch, in turns with the planner, so
// that the planner's battles per second are a ratio to those of the batches.
//
//   cmake --build <dir> --target plan_bench
//   <dir>/bench/plan_bench [--rounds N] [--threads N] [--seed S] [--minimize loss] [--win P]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "planner/plan.h"
#include "simbridge/page_query.h"
#include "simbridge/processors.h"

namespace {

using namespace tavrel;
using Clock = std::chrono::steady_clock;

// Defences of every kind behind both domes, levels 10 on both sides: 2002 units.
constexpr std::string_view kRaid =
    "attack=10&br=10&shield=10&attack2=10&br2=10&shield2=10&"
    "RB2=1000&IKL2=500&UFL2=300&GRO2=100&FP2=60&LP2=40&MK2=1&BK2=1";

// The processor as /proc/cpuinfo names it, with its family, model and vector extensions.
std::string processor() {
    std::ifstream info("/proc/cpuinfo");
    std::string name, family, model, line;
    bool avx2 = false, avx512 = false;
    while (std::getline(info, line)) {
        auto value = [&] { return line.substr(line.find(':') + 2); };
        if (name.empty() && line.starts_with("model name"))
            name = value();
        else if (family.empty() && line.starts_with("cpu family"))
            family = value();
        else if (model.empty() && line.starts_with("model\t"))
            model = value();
        else if (line.starts_with("flags")) {
            avx2 = avx2 || line.find(" avx2") != std::string::npos;
            avx512 = avx512 || line.find(" avx512f") != std::string::npos;
        }
    }
    return name + " (family " + family + ", model " + model + "), " + (avx2 ? "AVX2" : "no AVX2") +
           ", " + (avx512 ? "AVX-512" : "no AVX-512");
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The battles the answer cost, fought again: each fleet tried for as many battles of the
// search's seed as it was fought, in one batch, then the re-check, as tavrel-battle --runs
// fights them.
double batchesOf(const PlanQuestion& q, const PlanAnswer& answer) {
    const auto start = Clock::now();
    std::int64_t wins = 0;
    for (const PlanCandidate& c : answer.candidates) {
        BattleSetup setup = q.setup;
        setup.attackerCounts = c.fleet;
        wins += runBatch(setup, RunRange{0, c.battles}, chooseThreads(q.threads, c.battles, setup),
                         q.seed)
                    .tally.attackerWins;
    }
    RequestOrder order;
    order.setup = answer.recheck.setup;
    order.runs = q.recheckBattles;
    order.seed = answer.recheckSeed;
    order.threads = q.threads;
    wins += fightRequest(order).tally.attackerWins;
    const double took = seconds(Clock::now() - start);
    if (wins < 0)
        std::abort();
    return took;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    PlanQuestion q;
    q.setup = setupFromAddress(kRaid);
    q.units = {{3, 0, 5000}, {4, 0, 3000}, {5, 0, 2000}, {6, 0, 1000}};  // I SHT KORV FR
    q.seed = 1;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--rounds")
            rounds = std::max(1, std::atoi(value));
        else if (name == "--threads")
            q.threads = static_cast<unsigned>(std::max(0, std::atoi(value)));
        else if (name == "--seed")
            q.seed = std::strtoull(value, nullptr, 10);
        else if (name == "--win")
            q.winPercent = std::atof(value);
        else if (name == "--minimize")
            q.objective =
                std::string_view(value) == "loss" ? PlanObjective::Loss : PlanObjective::Cost;
    }
    const unsigned threads = q.threads ? q.threads : usableProcessors();
    std::printf("plan_bench: %s against %s\n", "I<=5000 SHT<=3000 KORV<=2000 FR<=1000",
                std::string(kRaid).c_str());
    std::printf("chance %g %%, least %s, seed %llu, %u threads, %d rounds\n", q.winPercent,
                q.objective == PlanObjective::Cost ? "cost" : "loss",
                static_cast<unsigned long long>(q.seed), threads, rounds);
    std::printf("processor: %s\n\n", processor().c_str());

    std::vector<double> planTimes, batchTimes, ratios;
    PlanAnswer answer;
    for (int round = 1; round <= rounds; ++round) {
        const auto start = Clock::now();
        answer = findPlan(q);
        const double plan = seconds(Clock::now() - start);
        const double batches = batchesOf(q, answer);
        const double battles = static_cast<double>(answer.battles + q.recheckBattles);
        planTimes.push_back(plan);
        batchTimes.push_back(batches);
        ratios.push_back(batches / plan);
        std::printf(
            "round %d: answer in %.2f s, %zu candidates, %.0f battles: %.1f candidates/s, "
            "%.0f battles/s; as batches %.2f s, %.0f battles/s; ratio %.3f\n",
            round, plan, answer.candidates.size(), battles,
            static_cast<double>(answer.candidates.size()) / plan, battles / plan, batches,
            battles / batches, batches / plan);
    }
    const double battles = static_cast<double>(answer.battles + q.recheckBattles);
    std::printf(
        "\nanswer: %s, cost %lld, %s; re-check %.2f %% wins (%.2f - %.2f)\n",
        fleetQuery(answer.best.fleet).c_str(), static_cast<long long>(answer.best.cost.total()),
        answer.reached ? "reached" : "not reached", answer.recheck.statistics->attackerWins.percent,
        answer.recheck.statistics->attackerWins.low, answer.recheck.statistics->attackerWins.high);
    std::printf(
        "median: time to the answer %.2f s, %.1f candidates/s, %.0f battles/s; the same "
        "battles as batches %.0f battles/s; planner / batches %.3f\n",
        median(planTimes), static_cast<double>(answer.candidates.size()) / median(planTimes),
        battles / median(planTimes), battles / median(batchTimes), median(ratios));
    return 0;
}
