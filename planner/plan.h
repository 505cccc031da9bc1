#pragma once

// The planner: of the fleets the attacker may send, the one whose chance of a win holds at the
// least cost or the least mean loss, found by fighting them, and fought again to show it.

#include <cstdint>
#include <functional>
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

// One re-check of a fleet whose chance held in the search: battles fought on seed through the road
// of a request, the figures of tavrel-battle --runs battles --seed seed.
struct PlanRecheck {
    ShipCounts fleet{};
    std::uint64_t seed = 0;
    std::int64_t battles = 0;
    Share wins;             // the attacker's, with their 95 % Wilson interval
    bool confirms = false;  // the interval's lower bound reaches the question's chance
};

// A fleet's chance holds for the answer only when a fresh re-check confirms it by the search's
// own rule. Where it does not, the next best fleet whose chance held is re-checked, up to this
// many fleets: at the edge of the chance, the next fleets by the objective are mostly as close
// to it, so that more tries seldom find one; eight at 10 000 battles cost about as much as the
// search itself does for a problem of the size the window asks.
inline constexpr int kMostRechecks = 8;

struct PlanAnswer {
    // The control's stop ended the search: nothing else is set.
    bool stopped = false;
    // Some fleet's chance held at the question's chance in the search. Otherwise best is the
    // fleet of the highest chance found.
    bool reached = false;
    // best's re-check confirms the chance: best is the best fleet whose chance held in the
    // search and whose re-check confirms it. Where reached but not confirmed, no re-check did,
    // and best is the best fleet of the search.
    bool confirmed = false;
    PlanCandidate best;
    // best fought again on a seed the search did not use, through the road of a request: the
    // figures of tavrel-battle --runs recheck.tally.runs --seed recheckSeed.
    std::uint64_t recheckSeed = 0;
    FoughtRequest recheck;
    // Every re-check fought, in the order fought: the fleets by the objective, best first.
    std::vector<PlanRecheck> rechecks;
    std::uint64_t seed = 0;  // the search's
    // The chances of kFrontierChances and the question's, in ascending order.
    std::vector<FrontierPoint> frontier;
    std::vector<PlanCandidate> candidates;  // every fleet tried, in the order first tried
    std::int64_t battles = 0;               // fought by the search, the re-check's not counted
};

// The whole set-up of the answer, as the page's query that tavrel-battle reads: "sim=1&...".
std::string answerQuery(const PlanQuestion& question, const PlanAnswer& answer);

// The seed of a search's re-check number attempt (from 0), seeded with seed: never the search's.
std::uint64_t recheckSeed(std::uint64_t seed, int attempt = 0);

// Fights a re-check; findPlan fights it through fightRequest unless told otherwise.
using RecheckFight = std::function<FoughtRequest(const RequestOrder&, BatchControl*)>;

// Finds the answer to the question; the same for the same question whatever its threads.
// control, when given, takes the stop and counts the battles; progress, when given, shows the
// search's course to another thread. Throws std::invalid_argument for a question with a
// problem (checkQuestion); an exception from a battle (memory exhausted, for example) leaves here.
PlanAnswer findPlan(const PlanQuestion& question, BatchControl* control = nullptr,
                    PlanProgress* progress = nullptr, const RecheckFight& fight = {});

}  // namespace tavrel
