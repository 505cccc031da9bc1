#pragma once

// What tavrel-battle --plan prints: the answer as text or as one JSON object.

#include <string>

#include "planner/plan.h"

namespace tavrel::cli {

// The answer for people: whether the chance was reached, the fleet, its cost, its re-check with
// the command that repeats it, the frontier and the search's size.
std::string planText(const PlanQuestion& question, const PlanAnswer& answer);

// The answer as one JSON object on one line, with the names that --help lists.
std::string planJson(const PlanQuestion& question, const PlanAnswer& answer);

}  // namespace tavrel::cli
