#pragma once

// A request's results as text to paste where players talk: a forum post in BBCode, with the two
// sides in colours of their own, and plain text whose columns line up in a fixed-width font, for
// chats. Both hold the set-up (both fleets and their levels), the outcome shares with their 95 %
// intervals, the losses, the debris and the collectors, and the link to the set-up at the end.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "simbridge/report.h"
#include "simbridge/request.h"

namespace tavrel {

// The sides' colours in the forum post: the page's hues, dark enough for a light forum.
inline constexpr std::string_view kAttackerColour = "#c0392b";
inline constexpr std::string_view kDefenderColour = "#27803b";

// What both texts are made from.
struct ForumSource {
    const FoughtRequest* fought = nullptr;  // fought to its end, not stopped
    std::string link;                       // the set-up's share link (shareLink)
    std::string separator = ".";            // before the decimals
    // Of one battle of the seed's batch (from 1) that fought holds alone; 0: of fought's battles.
    std::int64_t battle = 0;
};

// The one battle of a report as a request of that battle alone: its set-up, seed, tally and
// figures, for the texts below with ForumSource::battle.
FoughtRequest reportedRequest(const BattleReport& report);

// The forum post (UTF-8, lines ending in "\n").
std::string forumPost(const ForumSource& source);

// The plain text (UTF-8, lines ending in "\n"); every column lines up where each character takes
// one cell, as the Cyrillic and the signs used do in a fixed-width font.
std::string fixedWidthText(const ForumSource& source);

// Rows of cells (UTF-8) in columns: the first column to the left, the others to the right, two
// spaces between columns; no line ends in spaces, and each ends in "\n".
std::string alignedColumns(const std::vector<std::vector<std::string>>& rows);

// A whole number with its digits in threes, a non-breaking space between them: "1 234 567".
std::string groupedNumber(std::int64_t value);

}  // namespace tavrel
