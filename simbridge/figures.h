#pragma once

// What the page is told after a request: the tally of its battles, the figures worked out from it
// and the statements that write them into the page.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalogue.h"
#include "simbridge/request_setup.h"
#include "textnum/textnum.h"

namespace tavrel {

// What many runs of one setup add up to. Every field is an integer, so tallies of separate runs
// can be merged in any order and give the same figures.
struct Tally {
    std::int64_t runs = 0;
    std::int64_t attackerWins = 0;
    std::int64_t defenderWins = 0;
    std::int64_t draws = 0;
    std::int64_t rounds = 0;  // rounds fought, summed over the runs
    std::array<std::int64_t, kTypeCount + 1> attackerSurvivors{};
    std::array<std::int64_t, kTypeCount + 1> defenderSurvivors{};

    // Adds one battle: its rounds, its outcome (positive, negative or 0) and its survivors by type.
    void add(std::int32_t roundsFought, std::int32_t outcome, const ShipCounts& attackerLeft,
             const ShipCounts& defenderLeft);
    void merge(const Tally& other);
};

// The 13 page figures and the 46 survivor figures of a request, in numeric form. The 13 are in
// the order of kFigureIds; outcomes are percentages of the runs, T and K the two resources, and
// debris and losses are means per run.
struct PageFigures {
    Extended meanRounds = 0;
    std::int64_t attackerWinPercent = 0;
    std::int64_t defenderWinPercent = 0;
    std::int64_t drawPercent = 0;
    std::int64_t debrisT = 0;
    std::int64_t debrisK = 0;
    std::int64_t collectorsNeeded = 0;
    std::int64_t attackerLossT = 0;
    std::int64_t attackerLossK = 0;
    std::int64_t defenderLossT = 0;
    std::int64_t defenderLossK = 0;
    std::int64_t attackerLossTotal = 0;
    std::int64_t defenderLossTotal = 0;
    std::array<Extended, kTypeCount + 1> attackerSurvivors{};
    std::array<Extended, kTypeCount + 1> defenderSurvivors{};
};

// The element ids of the page figures, in the order in which they are written.
inline constexpr std::array<std::string_view, 13> kFigureIds{
    "steps",      "win",          "loos",        "draw",       "scrap_t",
    "scrap_k",    "scrap_koll",   "att_lose_t",  "att_lose_k", "def_lose_t",
    "def_lose_k", "att_lose_all", "def_lose_all"};

// Works out the figures from the setup and the tally of its runs (at least one run).
PageFigures computeFigures(const BattleSetup& setup, const Tally& tally);

// The shortest decimal form of value with at most 15 significant digits: a whole number has no
// separator; any other value has the separator and its fraction digits without trailing zeros.
std::string formatDecimal(Extended value, std::string_view separator);

// The 13 element statements followed by the 46 showRez calls, SH, SH2, TR, TR2 ... BK, BK2.
// separator goes into "steps", which is page text; the showRez figures always carry ".".
std::vector<std::string> pageStatements(const PageFigures& figures, std::string_view separator);

}  // namespace tavrel
