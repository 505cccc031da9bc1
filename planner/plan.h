#pragma once

// The planner: of the fleets the attacker may send, the one whose chance of a win holds at the
// least cost or the least mean loss, found by fighting them, and fought again to show it.

#include <cstdint>
#include <string>
#include <vector>

#include "planner/question.h"
#include "planner/trials.h"
#include "simbridge/request.h"

namespace tavrel {

// A fleet tried, with what the search's battles gave it. Of a fleet whose chance holds, battles
// and chance are those of the mark that decided it.
struct PlanCandidate {
    ShipCounts fleet{};
    FleetCost cost;
    std::int64_t battles = 0;
    Share chance;         // the attacker's wins with their 95 % Wilson interval
    double lossMean = 0;  // the attacker's mean loss in both resources (of kLossBattles, for loss)
};

// The best fleet found whose chance holds at one chance of the frontier.
struct FrontierPoint {
    double winPercent = 0;
    bool reached = false;  // some fleet's chance held; fleet is meaningless otherwise
    PlanCandidate fleet;
};

struct PlanAnswer {
    // The control's stop ended the search: nothing else is set.
    bool stopped = false;
    // Some fleet's chance held at the question's chance: best is the best of those. Otherwise
    // best is the fleet of the highest chance found.
    bool reached = false;
    PlanCandidate best;
    // best fought again on a seed the search did not use, through the road of a request: the
    // figures of tavrel-battle --runs recheck.tally.runs --seed recheckSeed.
    std::uint64_t recheckSeed = 0;
    FoughtRequest recheck;
    // The chances of kFrontierChances and the question's, in ascending order.
    std::vector<FrontierPoint> frontier;
    std::vector<PlanCandidate> candidates;  // every fleet tried, in the order first tried
    std::int64_t battles = 0;               // fought by the search, the re-check's not counted
};

// The whole set-up of the answer, as the page's query that tavrel-battle reads: "sim=1&...".
std::string answerQuery(const PlanQuestion& question, const PlanAnswer& answer);

// The seed of the re-check of a search seeded with seed.
std::uint64_t recheckSeed(std::uint64_t seed);

// Finds the answer to the question; the same for the same question whatever its threads.
// control, when given, takes the stop and counts the battles; progress, when given, shows the
// search's course to another thread. Throws std::invalid_argument for a question with a
// problem (checkQuestion); an exception from a battle (memory exhausted, for example) leaves here.
PlanAnswer findPlan(const PlanQuestion& question, BatchControl* control = nullptr,
                    PlanProgress* progress = nullptr);

}  // namespace tavrel
