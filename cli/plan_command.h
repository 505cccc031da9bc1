#pragma once

#include <functional>
#include <string_view>

#include "cli/options.h"

namespace tavrel::cli {

// tavrel-battle --plan: reads the question from the options, finds its answer and prints it
// through print; a question that cannot be answered goes to standard error. Returns the exit
// status: 0 answered, 2 a question that cannot be answered.
int runPlan(const Options& options, const std::function<void(std::string_view)>& print);

}  // namespace tavrel::cli
