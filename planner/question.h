#pragma once

// What the planner is asked: the defender and both sides' levels, the attacker's unit types that
// may be sent with how many of each, the chance of a win that must hold, and what to make least.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "simbridge/request_setup.h"

namespace tavrel {

// What the planner makes least among the fleets whose chance holds.
enum class PlanObjective {
    Cost,  // the fleet's cost: the first resource and the second of every unit sent
    Loss,  // the attacker's mean loss in both resources over the battles
};

// A unit type the attacker may send: between least and most units of it.
struct PlanUnit {
    int type = 0;  // 1..23
    std::int32_t least = 0;
    std::int32_t most = 0;
};

struct PlanQuestion {
    // The defender's units and both sides' levels; the attacker's counts are not read.
    BattleSetup setup;
    std::vector<PlanUnit> units;
    // The chance, in per cent, that the 95 % Wilson lower bound of the attacker's wins must reach.
    double winPercent = 95;
    PlanObjective objective = PlanObjective::Cost;
    std::uint64_t seed = 0;
    // Threads to fight on; 0 lets chooseThreads() pick them. The answer is the same for any.
    unsigned threads = 0;
    // Battles of the answer's re-check, on a seed the search does not use.
    std::int32_t recheckBattles = 10'000;
};

// The chances the answer's frontier gives the best fleet for, besides the question's own.
inline constexpr std::array<double, 5> kFrontierChances{50, 80, 90, 95, 99};

// Why a question cannot be answered.
enum class PlanFault {
    None,
    NoUnits,         // no unit type given
    NotSendable,     // a type the attacker may not send (an energy drone, a defence, a dome)
    Repeated,        // a type given twice
    LeastAboveMost,  // more at least than at most, or a count below 0
    ChanceOutside,   // the chance is not above 0 and below 100
    OverUnitLimit,   // the defender and the maxima together hold more than a request may
    NoRecheck,       // fewer than one re-check battle
};

struct PlanProblem {
    PlanFault fault = PlanFault::None;
    int type = 0;            // the type at fault, for the faults of one type
    std::int64_t units = 0;  // OverUnitLimit: the units at the maxima
    explicit operator bool() const { return fault != PlanFault::None; }
};

// What is wrong with the question, if anything; the first fault found.
PlanProblem checkQuestion(const PlanQuestion& question);

// A fleet's cost in the first resource and the second.
struct FleetCost {
    std::int64_t first = 0;
    std::int64_t second = 0;
    std::int64_t total() const { return first + second; }
};
FleetCost fleetCost(const ShipCounts& fleet);

// The attacker's counts as the page's query items, "KORV=700&FR=100", in the form's order; empty
// for no units.
std::string fleetQuery(const ShipCounts& fleet);

// The arguments after tavrel-battle that ask it the same question on the same seed:
// --plan --win P --minimize cost|loss --use CODE=LEAST:MOST,... --seed S ADDRESS. The command
// line re-checks on 10 000 battles; the threads it picks for itself, as they change nothing.
std::vector<std::string> planArguments(const PlanQuestion& question);

}  // namespace tavrel
