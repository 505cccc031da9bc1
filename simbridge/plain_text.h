#pragma once

// A set-up and the results of its battles in words, for people: the history's one-line summary
// and the lines that the results command copies.

#include <string>
#include <string_view>
#include <vector>

#include "simbridge/figures.h"
#include "simbridge/request_setup.h"
#include "simbridge/statistics.h"

namespace tavrel {

// Every text here is for people: its numbers are grouped (simbridge/digit_groups.h), and units go
// by their display names, or by their codes where the catalogue has no name.

// What the defender's losses leave out, said wherever they are shown.
inline constexpr std::string_view kDefenceCostNote =
    "оборона и купола ничего не стоят, их потери здесь не считаются";

// True when a side's losses were 0 in every battle: nothing it lost had a cost.
inline bool lostNothingOfValue(const Spread& losses) {
    return losses.min == 0 && losses.max == 0;
}

// What a unit type is called: its display name, or its code where the catalogue has none.
std::string_view unitDisplayName(int type);

// A unit type in a few lines, for a tooltip wherever it is named (UTF-8): its name with its code
// and what it is, its weapons, shields and hull as the catalogue has them (before the technology
// levels), and its cost in both resources.
std::string unitDescription(int type);

// One line that tells set-ups apart in a list, e.g. "500 KLS, 400 RR + 1 000 RB ур. 10/10/10 ↔
// 8/8/8" (UTF-8). Attacker's units, ", ", defender's units; within a side the units go in type
// order, as COUNT CODE joined by " + " (the codes keep the line short), and a side without units
// shows "—". Every non-zero count is
// shown, a negative one too: it changes the losses, so two such set-ups are not the same. Types
// the attacker cannot send are left out, since no request carries them. The levels are weapons/
// shields/hull of the attacker, "↔", the same of the defender; the drive levels play no part in
// a battle and would only lengthen the line.
std::string setupSummary(const BattleSetup& setup);

// The page's figures as plain text lines (UTF-8) with Russian labels, in the order the page
// shows them, then the survivors of each side as COUNT NAME joined by " + ". A defender that lost
// nothing of value has one line that says so and why instead of its three. separator is put
// between the whole and the fraction digits, as on the page.
std::vector<std::string> resultLines(const PageFigures& figures, std::string_view separator);

// The statistics of a request's battles as plain text lines (UTF-8), to follow resultLines():
// the battles and the seed, the outcome shares with their 95 % intervals, the mean rounds, each
// side's total losses (mean, 5/50/95 %, least, most; the defender's only when it lost anything of
// value), the debris and collectors, and the named battles by number. Shares and rounds have one
// and two decimals, losses and debris none; separator is put before the decimals.
std::vector<std::string> statisticsLines(const BattleStatistics& statistics,
                                         std::string_view separator);

// Lines joined for the clipboard, each ending in "\n". The results command copies
// resultLines() followed by whatever lines the statistics of many battles add.
std::string plainText(const std::vector<std::string>& lines);

}  // namespace tavrel
