#pragma once

#include <cstdint>
#include <string>

#include "simbridge/figures.h"
#include "simbridge/precision.h"
#include "simbridge/statistics.h"

namespace tavrel::cli {

// Batches up to this size keep every battle's values for the statistics of --json; a larger one
// prints the page figures only, which need no more than their sums.
inline constexpr std::int64_t kMaxSampledRuns = 1'000'000;

// The shortest text that reads back as the same finite double, always a JSON number.
std::string jsonNumber(double value);

// One JSON object on one line: the 13 figures under their element ids, then the 46 survivor
// figures under their codes ("SH", "SH2", ... "BK2"), all as JSON numbers; then, when stats is
// given, the batch's statistics under the names that --help lists; then, when precision is given,
// the precision reached under "precision".
std::string figuresJson(const PageFigures& figures, const BattleStatistics* stats = nullptr,
                        const PrecisionReached* precision = nullptr);

// A number as JSON writes it: the shortest text that reads back as the same double.
std::string jsonNumber(double value);

}  // namespace tavrel::cli
