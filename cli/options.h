#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/plan_options.h"

namespace tavrel::cli {

// What the command line asks for.
struct Options {
    std::int32_t runs = 1;
    std::optional<unsigned> threads;     // empty: one per usable processor
    std::optional<std::uint64_t> seed;   // empty: seeded from the clock
    std::optional<std::int32_t> battle;  // fight only this battle of the batch, from 1
    bool json = false;
    bool report = false;  // with battle: its round-by-round report instead of its figures
    bool stats = false;
    bool help = false;
    bool version = false;
    std::string address;
    // --plan: the planner's answer for the set-up of the address (plan_options.h).
    bool plan = false;
    PlanChoices planChoices;
};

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
