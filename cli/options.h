#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/points.h"
#include "cli/plan_options.h"

namespace tavrel::cli {

// What the command line asks for.
struct Options {
    std::int32_t runs = 1;
    bool runsGiven = false;  // --runs was given; a sweep or a grid fights kPointRuns without it
    std::optional<unsigned> threads;     // empty: one per usable processor
    std::optional<std::uint64_t> seed;   // empty: seeded from the clock
    std::optional<std::int32_t> battle;  // fight only this battle of the batch, from 1
    // Fight to this 95 % half-width of every outcome share, in percentage points, in place of
    // runs; at most maxRuns battles (empty: kDefaultMostBattles).
    std::optional<double> until;
    std::optional<std::int32_t> maxRuns;
    // Fight every point of a sweep of one key, or every cell of a grid of two levels, in place of
    // the address's own set-up alone.
    std::optional<KeyRange> sweep;
    std::optional<std::array<KeyRange, 2>> grid;
    bool json = false;
    bool byType = false;  // what each unit type did: under "by_type", or the report's per type
    bool report = false;  // with battle: its round-by-round report instead of its figures
    bool stats = false;
    bool help = false;
    bool version = false;
    std::string address;
    // --plan: the planner's answer for the set-up of the address (plan_options.h).
    bool plan = false;
    PlanChoices planChoices;
};

// Battles of each point of a sweep or a grid without --runs or --until.
inline constexpr std::int32_t kPointRuns = 1000;

// A command line that cannot be run; message says what is wrong with it.
struct UsageError {
    std::string message;
};

// Reads the arguments after the program name. "--name value" and "--name=value" both work, and
// "--" ends the options so that an address may start with "-".
std::variant<Options, UsageError> parseOptions(const std::vector<std::string_view>& args);

// The manual page printed by --help.
std::string_view helpText();

// The short reminder printed with a usage error.
std::string_view usageLine();

}  // namespace tavrel::cli
