/*
 * Fights a grid of set-ups over two keys and finds its best and worst cells for the attacker.
 * fightGrid expands the ranges with gridSetups, hands the list to fightPoints and compares the
 * results. The row-by-row order of that list is what ties a cell's index to its row and column.
 */
#include "analysis/grid.h"

#include <algorithm>
#include <limits>

namespace tavrel {

namespace {

// Whether a's share of attacker wins is below b's, exactly: wins over battles, compared as
// products that no count of battles a request may fight can overflow.
bool fewerWins(const FoughtRequest& a, const FoughtRequest& b) {
    // Strict, so equal shares give false: 3 of 10 against 1 of 3 compares 9 < 10 and is true.
    return a.tally.attackerWins * b.tally.runs < b.tally.attackerWins * a.tally.runs;
}

const SetupKey& keyNamed(const std::string& name) {
    // The name must exist in the form, as the result is dereferenced at once.
    return *findSetupKey(name);
}

}  // namespace

std::vector<BattleSetup> gridSetups(const BattleSetup& base,
                                    const std::array<KeyRange, 2>& ranges) {
    std::vector<BattleSetup> setups;
    for (const std::int32_t row : ranges[0].values()) {
        for (const std::int32_t column : ranges[1].values()) {
            BattleSetup setup = base;
            setKeyValue(setup, ranges[0].key, row);
            setKeyValue(setup, ranges[1].key, column);
            setups.push_back(setup);
        }
    }
    return setups;
}

Grid fightGrid(const BattleSetup& base, const std::array<KeyRange, 2>& ranges,
               const PointSettings& settings, PointsControl* control) {
    Grid grid;
    grid.ranges = ranges;
    grid.seed = settings.seed;
    grid.rows = ranges[0].values();
    grid.columns = ranges[1].values();
    FoughtPoints fought = fightPoints(gridSetups(base, ranges), settings, control);
    grid.cells = std::move(fought.points);
    grid.stopped = fought.stopped;
    // A stopped grid may be partly filled or empty, so no best or worst is sought.
    if (grid.stopped)
        return grid;
    // Cell 0 is the first candidate for both, and only a strictly better or worse cell replaces
    // it.
    for (std::size_t i = 1; i < grid.cells.size(); ++i) {
        if (fewerWins(grid.cells[i], grid.cells[grid.worst]))
            grid.worst = i;
        if (fewerWins(grid.cells[grid.best], grid.cells[i]))
            grid.best = i;
    }
    return grid;
}

std::array<KeyRange, 2> defaultGridRanges(const BattleSetup& base, int side) {
    const std::string suffix = side == 1 ? "" : "2";
    std::array<KeyRange, 2> ranges;
    const std::array<const char*, 2> names{"attack", "shield"};
    for (std::size_t i = 0; i < 2; ++i) {
        const SetupKey& key = keyNamed(names[i] + suffix);
        const std::int32_t level = keyValue(base, key);
        constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
        // The upper bound is tested before adding, so it cannot overflow. Level 2 gives 0 to 5,
        // level 12 gives 9 to 15.
        ranges[i] = {key, std::max(0, level - 3), level > top - 3 ? top : std::max(0, level) + 3,
                     1};
    }
    return ranges;
}

}  // namespace tavrel
