#pragma once

// The technology grid: the attacker's chance to win over two technology levels, each value pair
// fought as a request of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/points.h"

namespace tavrel {

struct Grid {
    std::array<KeyRange, 2> ranges;           // rows, columns
    std::uint64_t seed = 0;                   // the cells' seeds come from it
    std::vector<std::int32_t> rows, columns;  // their values
    // Row by row: cell (r, c) at r * columns.size() + c, with rows[r] and columns[c].
    std::vector<FoughtRequest> cells;
    // The cells with the least and the most share of attacker wins; ties: the first. Of a
    // stopped grid, 0.
    std::size_t worst = 0, best = 0;
    bool stopped = false;  // cells holds only those fought before the stop
};

// The set-ups of the grid, row by row: base with both keys set to each pair of values.
std::vector<BattleSetup> gridSetups(const BattleSetup& base, const std::array<KeyRange, 2>& ranges);

// Fights every cell of the grid (fightPoints).
Grid fightGrid(const BattleSetup& base, const std::array<KeyRange, 2>& ranges,
               const PointSettings& settings, PointsControl* control = nullptr);

// The grid over one side's weapons (rows) and shields (columns), each from 3 below the side's
// level in base to 3 above, not below 0.
std::array<KeyRange, 2> defaultGridRanges(const BattleSetup& base, int side);

}  // namespace tavrel
