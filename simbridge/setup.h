#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "simbridge/figures.h"
#include "simbridge/statistics.h"

namespace tavrel {

// The set-up that an address of the simulator page carries, read as the request handler reads it.
// An address without "sim=1" still carries one: the page fills its fields from it.
BattleSetup setupFromAddress(std::string_view address);

// One line that tells set-ups apart in a list, e.g. "500 KLS, 400 RR + 1000 RB ур. 10/10/10 ↔
// 8/8/8" (UTF-8). Attacker's units, ", ", defender's units; within a side the units go in type
// order, as COUNT CODE joined by " + ", and a side without units shows "—". Every non-zero count is
// shown, a negative one too: it changes the losses, so two such set-ups are not the same. Types
// the attacker cannot send are left out, since no request carries them. The levels are weapons/
// shields/hull of the attacker, "↔", the same of the defender; the drive levels play no part in
// a battle and would only lengthen the line.
std::string setupSummary(const BattleSetup& setup);

// The set-up as KEY=VALUE items joined by "&": only the keys whose value is not 0 (an absent key
// reads as 0), in the order of the page's form: the attacker's six levels and units, then the
// defender's. Values are plain decimal integers. Types the attacker cannot send have no key.
std::string setupQuery(const BattleSetup& setup);

// The address that opens the set-up in the offline simulator page with its fields filled and
// nothing fought: "http://", the offline page's prefix (with the start-up parameters, as the
// battle links are rewritten to), then the keys, always after an "&" because the first item
// after "?" is never read. There is no "sim" key, so the handler lets the navigation go on.
std::string reopenAddress(std::string_view offlinePrefix, const BattleSetup& setup);

// The link to the maker's online simulator for the set-up: "http://", the site host,
// "/fleetsim/?" and the keys; the form that the battle-link command rewrites and opens.
std::string shareLink(std::string_view siteHost, const BattleSetup& setup);

// The page's figures as plain text lines (UTF-8) with Russian labels, in the order the page
// shows them, then the survivors of each side in the notation of the summary. separator is put
// between the whole and the fraction digits, as on the page.
std::vector<std::string> resultLines(const PageFigures& figures, std::string_view separator);

// The statistics of a request's battles as plain text lines (UTF-8), to follow resultLines():
// the battles and the seed, the outcome shares with their 95 % intervals, the mean rounds, each
// side's total losses (mean, 5/50/95 %, least, most), the debris and collectors, and the named
// battles by number. Shares and rounds have one and two decimals, losses and debris none;
// separator is put before the decimals.
std::vector<std::string> statisticsLines(const BattleStatistics& statistics,
                                         std::string_view separator);

// Lines joined for the clipboard, each ending in "\n". The results command copies
// resultLines() followed by whatever lines the statistics of many battles add.
std::string plainText(const std::vector<std::string>& lines);

}  // namespace tavrel
