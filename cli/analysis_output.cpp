/*
 * Turns fought requests, sweeps and grids into the strings that go to the user, either JSON put
 * together by concatenation or aligned tables. requestJson is the core of the JSON side: sweepJson
 * and gridJson write the keys that place a point and then splice in its members. The tables take
 * each outcome share afresh from a point's tally through wilsonShare. A grid keeps its cells row
 * by row in one vector, so the code here goes from a cell's number to its row and column by
 * dividing by the number of columns. No state is kept between calls.
 */
#include "cli/analysis_output.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "analysis/forum_text.h"
#include "cli/output.h"
#include "simbridge/statistics.h"

namespace tavrel::cli {

namespace {

// value to one decimal.
std::string tenths(double value) {
    std::array<char, 32> buffer{};
    // snprintf writes at most the buffer's 32 bytes, the closing zero included, so an overlong
    // number would be cut short rather than overrun the array.
    std::snprintf(buffer.data(), buffer.size(), "%.1f", value);
    return buffer.data();
}

// Half-widths need the second decimal: 0.46 against a goal of 0.5 would read as 0.5 under tenths.
std::string hundredths(double value) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.2f", value);
    return buffer.data();
}

std::string interval(const Share& share) {
    return tenths(share.low) + "-" + tenths(share.high);
}

Share attackerWins(const FoughtRequest& f) {
    return wilsonShare(f.tally.attackerWins, f.tally.runs);
}

// How each point was fought, for a heading.
std::string fightingOf(const PointSettings& settings, const char* each) {
    std::string text;
    // Only one of the two settings governs the fighting: when a precision is set, runs is left out
    // of the heading. Without one, runs 1000, seed 7 and "a value" give "1000 battles a value,
    // seed 7".
    if (settings.precision) {
        text = "to +-" + jsonNumber(settings.precision->halfWidth) + " points, at most " +
               std::to_string(settings.precision->mostBattles) + " battles " + each;
    } else {
        text = std::to_string(settings.runs) + " battles " + each;
    }
    return text + ", seed " + std::to_string(settings.seed);
}

// The largest half-width a point reached, marked where the most battles ended it.
std::string reached(const FoughtRequest& f) {
    if (!f.precision)
        return "";
    const auto& h = f.precision->halfWidths;
    // The widest interval speaks for the point, as the outcome furthest from the goal. Half-widths
    // of 0.31, 0.48 and 0.22 give "0.48", or "0.48 most" when the limit on battles ended it.
    return hundredths(*std::max_element(h.begin(), h.end())) +
           (f.precision->mostReached ? " most" : "");
}

// requestJson's members after its opening brace, to follow others in an object.
std::string membersOf(const FoughtRequest& f) {
    // Only the opening brace is cut off. The closing one stays, so a caller opens the object,
    // writes its own members and a comma, and must not close it again.
    return requestJson(f).substr(1);
}

std::string cellName(const Grid& grid, std::size_t cell) {
    // Row is the quotient and column the remainder: with 7 columns, cell 16 is row 2, column 2,
    // both counted from 0. A grid without columns would divide by zero, so cell must be the number
    // of an existing cell.
    const std::size_t width = grid.columns.size();
    return grid.ranges[0].key.name + "=" + std::to_string(grid.rows[cell / width]) + " " +
           grid.ranges[1].key.name + "=" + std::to_string(grid.columns[cell % width]);
}

std::string namedCellJson(const Grid& grid, std::size_t cell) {
    const std::size_t width = grid.columns.size();
    const FoughtRequest& f = grid.cells[cell];
    const Share share = attackerWins(f);
    return "{\"" + grid.ranges[0].key.name + "\":" + std::to_string(grid.rows[cell / width]) +
           ",\"" + grid.ranges[1].key.name + "\":" + std::to_string(grid.columns[cell % width]) +
           ",\"seed\":" + std::to_string(f.seed) + ",\"win\":" + jsonNumber(share.percent) +
           ",\"win_low\":" + jsonNumber(share.low) + ",\"win_high\":" + jsonNumber(share.high) +
           "}";
}

}  // namespace

std::string requestJson(const FoughtRequest& fought) {
    // A null pointer tells figuresJson that no statistics were kept or that no precision was asked
    // for.
    std::string json = figuresJson(fought.figures, fought.statistics.get(),
                                   fought.precision ? &*fought.precision : nullptr);
    if (fought.byType) {
        // The closing brace is taken off so that by_type becomes one more member of the same
        // object, then put back. This relies on figuresJson ending in "}" with at least one member
        // before it.
        json.pop_back();
        json += ",\"by_type\":" + byTypeJson(*fought.byType, fought.setup, fought.tally.runs) + "}";
    }
    return json;
}

std::string byTypeJson(const TypeTotals& totals, const BattleSetup& setup, std::int64_t battles) {
    // A count of 0 battles is divided as 1, which keeps NaN and infinity out of the JSON.
    const auto n = static_cast<double>(std::max<std::int64_t>(battles, 1));
    const auto mean = [n](auto sum) { return jsonNumber(static_cast<double>(sum) / n); };
    const auto code = [](int type, int side) {
        return std::string(unitCode[static_cast<std::size_t>(type)]) + (side == 2 ? "2" : "");
    };
    std::string json = "{";
    for (int side = 1; side <= 2; ++side) {
        const ShipCounts& counts = side == 1 ? setup.attackerCounts : setup.defenderCounts;
        json += side == 1 ? "\"attacker\":{" : ",\"defender\":{";
        bool first = true;
        for (int t = 1; t <= kTypeCount; ++t) {
            // Types absent at the start get no entry, nor do attacker types that may not be sent,
            // even when the set-up holds a count for them.
            if (counts[static_cast<std::size_t>(t)] <= 0 || (side == 1 && !attackerMaySend(t)))
                continue;
            const TypeTotal& type = totals.of(side, t);
            json += (first ? "\"" : ",\"") + code(t, side) + "\":{\"shots\":" + mean(type.shots) +
                    ",\"repeats\":" + mean(type.repeats) +
                    ",\"dome_drawn\":" + mean(type.domeDrawn) +
                    ",\"no_hull_damage\":" + mean(type.noHullDamage) +
                    ",\"shield_damage\":" + mean(TypeTotal::points(type.shieldDamage)) +
                    ",\"hull_damage\":" + mean(TypeTotal::points(type.hullDamage)) +
                    ",\"lost\":" + mean(type.lost) + ",\"destroyed\":{";
            // Cleared only once a type has been written, so skipped types leave no stray comma.
            // firstEnemy does the same for the inner list.
            first = false;
            bool firstEnemy = true;
            for (int e = 1; e <= kTypeCount; ++e) {
                const std::int64_t destroyed = type.destroyed[static_cast<std::size_t>(e)];
                if (destroyed == 0)
                    continue;
                // 3 - side is the other side, so an attacker's entry lists codes ending in 2.
                // Types with nothing destroyed are left out, and "destroyed" may be an empty
                // object.
                json += (firstEnemy ? "\"" : ",\"") + code(e, 3 - side) + "\":" + mean(destroyed);
                firstEnemy = false;
            }
            json += "}}";
        }
        json += "}";
    }
    return json + "}";
}

std::string precisionNote(const PrecisionReached& p) {
    std::string text = "battles: " + std::to_string(p.battles) + ", precision +-" +
                       jsonNumber(p.goal) + (p.reached ? " reached" : " not reached") + ": win +-" +
                       hundredths(p.halfWidths[0]) + ", loos +-" + hundredths(p.halfWidths[1]) +
                       ", draw +-" + hundredths(p.halfWidths[2]);
    if (p.mostReached)
        text += " (the most, " + std::to_string(p.most) + " battles, were fought)";
    return text + "\n";
}

std::string sweepTable(const Sweep& sweep, const PointSettings& settings) {
    const KeyRange& r = sweep.range;
    std::string text = "sweep of " + r.key.name + " from " + std::to_string(r.from) + " to " +
                       std::to_string(r.to) + " step " + std::to_string(r.step) + ": " +
                       fightingOf(settings, "a value") + "\n";
    std::vector<std::string> heading{r.key.name,  "seed",         "battles",     "win",
                                     "win 95 %",  "loos",         "loos 95 %",   "draw",
                                     "draw 95 %", "att_lose_all", "def_lose_all"};
    // Position 3 is right after "battles". The rows add their cell at the same place under the
    // same condition; change one without the other and the columns shift against their headings.
    if (settings.precision)
        heading.insert(heading.begin() + 3, "+-");
    std::vector<std::vector<std::string>> rows{heading};
    for (std::size_t i = 0; i < sweep.points.size(); ++i) {
        const FoughtRequest& f = sweep.points[i];
        // The order win, loos, draw must match the heading, since the loop below only appends.
        const std::array<Share, 3> shares{attackerWins(f),
                                          wilsonShare(f.tally.defenderWins, f.tally.runs),
                                          wilsonShare(f.tally.draws, f.tally.runs)};
        std::vector<std::string> row{std::to_string(sweep.values[i]), std::to_string(f.seed),
                                     std::to_string(f.tally.runs)};
        if (settings.precision)
            row.push_back(reached(f));
        for (const Share& share : shares) {
            row.push_back(tenths(share.percent));
            row.push_back(interval(share));
        }
        row.push_back(std::to_string(f.figures.attackerLossTotal));
        row.push_back(std::to_string(f.figures.defenderLossTotal));
        rows.push_back(std::move(row));
    }
    return text + alignedColumns(rows);
}

std::string sweepJson(const Sweep& sweep) {
    std::string json = "[";
    for (std::size_t i = 0; i < sweep.points.size(); ++i)
        json += (i ? ",{\"value\":" : "{\"value\":") + std::to_string(sweep.values[i]) + "," +
                membersOf(sweep.points[i]);
    return json + "]";
}

std::string gridTable(const Grid& grid, const PointSettings& settings) {
    const std::string corner = grid.ranges[0].key.name + " \\ " + grid.ranges[1].key.name;
    std::string text = "attacker wins in per cent (95 % interval) over " + grid.ranges[0].key.name +
                       " and " + grid.ranges[1].key.name + ": " + fightingOf(settings, "a cell") +
                       "\n";
    // Shares and seeds are two tables of one shape, filled in step: a heading row with the corner
    // cell first, then a row per value of the first key.
    std::vector<std::vector<std::string>> shares{{corner}}, seeds{{corner}};
    for (const std::int32_t column : grid.columns) {
        shares[0].push_back(std::to_string(column));
        seeds[0].push_back(std::to_string(column));
    }
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        shares.push_back({std::to_string(grid.rows[r])});
        seeds.push_back({std::to_string(grid.rows[r])});
        for (std::size_t c = 0; c < grid.columns.size(); ++c) {
            // The reverse of the division in cellName: row 2, column 2 of 7 columns is cell 16.
            const FoughtRequest& f = grid.cells[r * grid.columns.size() + c];
            const Share share = attackerWins(f);
            shares.back().push_back(tenths(share.percent) + " (" + interval(share) + ")");
            seeds.back().push_back(std::to_string(f.seed));
        }
    }
    text += alignedColumns(shares);
    for (const auto& [label, cell] : {std::pair{"worst: ", grid.worst}, {"best:  ", grid.best}}) {
        const Share share = attackerWins(grid.cells[cell]);
        text += label + cellName(grid, cell) + "  " + tenths(share.percent) + " (" +
                interval(share) + "), seed " + std::to_string(grid.cells[cell].seed) + "\n";
    }
    return text + "seeds\n" + alignedColumns(seeds);
}

std::string gridJson(const Grid& grid) {
    std::string json = "{\"rows\":\"" + grid.ranges[0].key.name + "\",\"columns\":\"" +
                       grid.ranges[1].key.name + "\",\"cells\":[";
    const std::size_t width = grid.columns.size();
    // Each cell names both its keys before the request's members, so it can be read without
    // counting positions. membersOf supplies the closing brace.
    for (std::size_t i = 0; i < grid.cells.size(); ++i)
        json += (i ? ",{\"" : "{\"") + grid.ranges[0].key.name +
                "\":" + std::to_string(grid.rows[i / width]) + ",\"" + grid.ranges[1].key.name +
                "\":" + std::to_string(grid.columns[i % width]) + "," + membersOf(grid.cells[i]);
    return json + "],\"worst\":" + namedCellJson(grid, grid.worst) +
           ",\"best\":" + namedCellJson(grid, grid.best) + "}";
}

}  // namespace tavrel::cli
