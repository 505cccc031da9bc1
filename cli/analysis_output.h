#pragma once

// What tavrel-battle prints of a request to a precision, a sweep and a grid.

#include <cstdint>
#include <string>

#include "analysis/grid.h"
#include "analysis/sweep.h"
#include "simbridge/request.h"

namespace tavrel::cli {

// The request's --json object: its figures, its statistics when kept, its precision when asked.
std::string requestJson(const FoughtRequest& fought);

// What each unit type did, as "by_type" of --json: means over battles battles.
std::string byTypeJson(const TypeTotals& totals, const BattleSetup& setup, std::int64_t battles);

// One line for standard error: the battles a request to a precision took and what they reached.
std::string precisionNote(const PrecisionReached& precision);

// The sweep as a table, a heading line first: one line per value with its seed, battles, the
// outcome shares and their 95 % intervals, and both sides' mean losses.
std::string sweepTable(const Sweep& sweep, const PointSettings& settings);

// The sweep as a JSON array: per value {"value", then requestJson's members}.
std::string sweepJson(const Sweep& sweep);

// The grid as tables: the attacker's win share and its interval, the worst and the best cell,
// the cells' seeds.
std::string gridTable(const Grid& grid, const PointSettings& settings);

// The grid as one JSON object; --help lists its members.
std::string gridJson(const Grid& grid);

}  // namespace tavrel::cli
