#pragma once

// The planner's options of the command line: --win P, --minimize cost|loss and
// --use CODE[=MAX|=MIN:MAX],... after --plan.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "planner/question.h"

namespace tavrel::cli {

// A type given as CODE alone: as many as the unit limit leaves, see planQuestion().
inline constexpr std::int32_t kNoMost = -1;

struct PlanChoices {
    std::optional<double> winPercent;
    std::optional<PlanObjective> objective;
    std::vector<PlanUnit> units;  // in the order given; most is kNoMost where none was
};

// Whether name (with its dashes) is one of the planner's options that take a value.
bool isPlanOption(std::string_view name);

// Reads the value of one of them into choices; empty when it is fine, else what is wrong.
std::optional<std::string> readPlanOption(std::string_view name, std::string_view value,
                                          PlanChoices& choices);

// The question that the choices ask about the set-up of address, with seed and threads. A type
// without a maximum may have what the request's unit limit leaves beside the defender and the
// given maxima, shared equally by all such types. The problem is checkQuestion()'s.
struct PlanReading {
    PlanQuestion question;
    PlanProblem problem;
};
PlanReading planQuestion(const PlanChoices& choices, std::string_view address, std::uint64_t seed,
                         unsigned threads);

// What a problem of the question says on the command line.
std::string problemText(const PlanProblem& problem);

}  // namespace tavrel::cli
