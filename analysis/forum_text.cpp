/*
 * Turns a fought request into text to paste, either a BBCode post or plain text with aligned
 * columns. Both texts follow the same path: a heading, the two sides' set-up, the outcome, then
 * losses, debris, collectors and the link. They share the helpers for numbers, shares and unit
 * labels, so a figure reads the same in both. ForumSource::battle picks between the wording for
 * one battle and that for averages with intervals; a report's battle first becomes a request
 * through reportedRequest. The source's fought pointer is dereferenced without a check, so the
 * caller must set it.
 */
#include "analysis/forum_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "simbridge/statistics.h"

namespace tavrel {

namespace {

// Held as text, since the character takes two bytes in UTF-8. The view covers a whole literal, so
// data() ends in a null, which percent relies on.
constexpr std::string_view kNoBreakSpace = "\u00a0";

// value rounded to decimals places (0 to 3), its whole part grouped, separator before the
// decimals.
std::string groupedDecimal(double value, int decimals, std::string_view separator) {
    const double scale = std::pow(10.0, decimals);
    // Rounding happens once, on the scaled value, before it is split into whole part and decimals,
    // so a carry reaches the whole part: 99.96 to one decimal scales to 1000 and gives 100 and 0,
    // hence "100.0".
    const double scaled = std::round(std::abs(value) * scale);
    const auto whole = static_cast<std::int64_t>(std::floor(scaled / scale));
    // The sign is put in front by hand because the work is done on the absolute value. Testing
    // scaled avoids a "-0.0": -0.04 to one decimal rounds to 0 and gets no minus.
    std::string text = (value < 0 && scaled != 0 ? "-" : "") + groupedNumber(whole);
    if (decimals > 0) {
        std::array<char, 8> digits{};
        const auto fraction = static_cast<long long>(scaled - static_cast<double>(whole) * scale);
        // Padded with zeros to the number of decimals, else 5.04 to two decimals (scaled 504,
        // whole 5, fraction 4) would read "5.4".
        std::snprintf(digits.data(), digits.size(), "%0*lld", decimals, fraction);
        text += separator;
        text += digits.data();
    }
    return text;
}

// The code stands alone for a type without a name; otherwise it follows the name in brackets. The
// type indexes both tables directly, so it must be a valid one.
std::string unitLabel(int type) {
    const std::string_view name = unitName[static_cast<std::size_t>(type)];
    const std::string code(unitCode[static_cast<std::size_t>(type)]);
    return name.empty() ? code : std::string(name) + " (" + code + ")";
}

// The types that one side or the other brings, in type order.
std::vector<int> typesPresent(const BattleSetup& setup) {
    std::vector<int> types;
    // Types count from 1. An attacker's count of a type that may not be sent is passed over here,
    // as in sideBlock and countCell, so such a type gets a row only if the defender has it.
    for (int t = 1; t <= kTypeCount; ++t)
        if ((attackerMaySend(t) && setup.attackerCounts[t] != 0) || setup.defenderCounts[t] != 0)
            types.push_back(t);
    return types;
}

// Asks about both sides at once: if either has a drive level, the texts show the drives of both,
// so the two sides stay comparable and the table row has both cells.
bool anyDrive(const TechLevels& tech) {
    for (const Technology* t : {&tech.attacker, &tech.defender})
        if (t->drive1 != 0 || t->drive2 != 0 || t->drive3 != 0)
            return true;
    return false;
}

std::string drives(const Technology& t) {
    return std::to_string(t.drive1) + "/" + std::to_string(t.drive2) + "/" +
           std::to_string(t.drive3);
}

struct OutcomeShare {
    std::string_view label;
    Share share;
};

// The order matters: forumPost colours the entries by index, 0 for the attacker, 1 for the
// defender and the draw left plain.
std::array<OutcomeShare, 3> outcomes(const FoughtRequest& f) {
    return {{{"Победа атакующего", wilsonShare(f.tally.attackerWins, f.tally.runs)},
             {"Победа защитника", wilsonShare(f.tally.defenderWins, f.tally.runs)},
             {"Ничья", wilsonShare(f.tally.draws, f.tally.runs)}}};
}

std::string percent(double value, std::string_view separator) {
    // The non-breaking space keeps the number and its sign on one line. It is appended through
    // data(), as a std::string takes a C string with + but not a string_view.
    return groupedDecimal(value, 1, separator) + kNoBreakSpace.data() + "%";
}

// Only the upper bound carries the percent sign, as in "48.1–52.3 %".
std::string interval(const Share& s, std::string_view separator) {
    return groupedDecimal(s.low, 1, separator) + "–" + percent(s.high, separator);
}

// The first line: how many battles, the seed that repeats them, and the precision where one was
// asked for.
std::string heading(const ForumSource& source) {
    const FoughtRequest& f = *source.fought;
    // A single battle is named by its number in the batch and the seed; a battle count or a
    // precision would say nothing about it.
    if (source.battle > 0)
        return "бой №" + std::to_string(source.battle) + ", начальное число " +
               std::to_string(f.seed);
    std::string text = "Боёв: " + groupedNumber(f.tally.runs);
    if (f.precision) {
        // The widest of the outcomes' half-widths is the precision reached, since the goal has to
        // hold for each outcome.
        const double reached =
            *std::max_element(f.precision->halfWidths.begin(), f.precision->halfWidths.end());
        const std::string goal = formatDecimal(f.precision->goal, source.separator);
        // Two decimals, so that a result just inside the goal can be told from the goal itself:
        // 0.96 would otherwise show as 1.0.
        const std::string got = groupedDecimal(reached, 2, source.separator);
        // When the limit on battles ended the fight, the wording says so and gives what was
        // reached instead of presenting the goal as met.
        text += f.precision->mostReached
                    ? ", наибольшее число до точности ±" + goal + "\u00a0% (достигнута лишь ±" +
                          got + "\u00a0%)"
                    : " до точности ±" + goal + "\u00a0% (достигнута ±" + got + "\u00a0%)";
    }
    return text + ", начальное число " + std::to_string(f.seed);
}

// How the one battle of a report ended.
std::string battleOutcome(const FoughtRequest& f) {
    // The tally holds one battle here, so its rounds are that battle's own and at most one of the
    // win counts is above 0. With neither set, the battle was a draw.
    const std::string rounds = std::to_string(f.tally.rounds);
    if (f.tally.attackerWins > 0)
        return "победа атакующего в раунде " + rounds;
    if (f.tally.defenderWins > 0)
        return "победа защитника в раунде " + rounds;
    return "ничья после раунда " + rounds;
}

std::string rounds(const FoughtRequest& f, std::string_view separator) {
    return formatDecimal(f.figures.meanRounds, separator);
}

std::string collectors(const FoughtRequest& f) {
    std::string text = "Коллекторов: " + groupedNumber(f.figures.collectorsNeeded);
    // The count that suffices in 95 % of battles needs the statistics of a batch, so it is left
    // out where none were kept. reportedRequest does not fill them in.
    if (f.statistics)
        text += " (хватит в 95" + std::string(kNoBreakSpace) +
                "% боёв: " + groupedNumber(f.statistics->collectors95) + ")";
    return text;
}

// ---- The forum post ---------------------------------------------------------------------------

std::string coloured(std::string_view colour, const std::string& text) {
    return "[color=" + std::string(colour) + "]" + text + "[/color]";
}

// Builds one side's block: levels first, then a line for each type present. Side 1 is the
// attacker; any other value is treated as the defender when counts, caption and colour are chosen.
std::string sideBlock(const BattleSetup& setup, int side) {
    const Technology& tech = setup.tech.side(side);
    const ShipCounts& counts = side == 1 ? setup.attackerCounts : setup.defenderCounts;
    std::string text = std::string("[b]") + (side == 1 ? "Атакующий" : "Защитник") +
                       "[/b]: оружие " + std::to_string(tech.attack) + ", щиты " +
                       std::to_string(tech.shield) + ", броня " + std::to_string(tech.hull);
    if (anyDrive(setup.tech))
        text += ", двигатели " + drives(tech);
    // Remembers whether a line was written, so that a side without units says so instead of ending
    // after its levels.
    bool any = false;
    for (int t = 1; t <= kTypeCount; ++t) {
        if (counts[t] == 0 || (side == 1 && !attackerMaySend(t)))
            continue;
        text += "\n" + unitLabel(t) + ": " + groupedNumber(counts[t]);
        any = true;
    }
    if (!any)
        text += "\nнет войск";
    return coloured(side == 1 ? kAttackerColour : kDefenderColour, text);
}

// Both resources and their total come ready from the figures; nothing is added up here.
std::string lossLine(const FoughtRequest& f, int side) {
    const PageFigures& p = f.figures;
    const bool attacker = side == 1;
    return coloured(attacker ? kAttackerColour : kDefenderColour,
                    std::string(attacker ? "Атакующий" : "Защитник") + ": " +
                        groupedNumber(attacker ? p.attackerLossT : p.defenderLossT) + " Т + " +
                        groupedNumber(attacker ? p.attackerLossK : p.defenderLossK) + " К = " +
                        groupedNumber(attacker ? p.attackerLossTotal : p.defenderLossTotal));
}

// The post's losses, debris and collectors, each block followed by an empty line.
std::string lossesAndDebris(const FoughtRequest& f, bool oneBattle) {
    // The heading says "on average per battle" only for a batch; for one battle the same figures
    // are its actual losses.
    return std::string(oneBattle ? "[b]Потери[/b]\n" : "[b]Потери[/b] (в среднем за бой)\n") +
           lossLine(f, 1) + "\n" + lossLine(f, 2) + "\n\n" +
           "[b]Обломки[/b]: " + groupedNumber(f.figures.debrisT) + " Т + " +
           groupedNumber(f.figures.debrisK) + " К\n" + collectors(f) + "\n\n";
}

// ---- The plain text ---------------------------------------------------------------------------

// Characters of UTF-8 text: every byte but the continuation bytes starts one.
std::size_t cells(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Continuation bytes have the form 10xxxxxx, so masking the top two bits finds them.
        // "Щиты" is 8 bytes but counts as 4; padding by size() would shift every Cyrillic row.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A dash marks a type the side does not bring, which happens when only the other side put the type
// in the table.
std::string countCell(const ShipCounts& counts, int type, int side) {
    if (counts[type] == 0 || (side == 1 && !attackerMaySend(type)))
        return "—";
    return groupedNumber(counts[type]);
}

}  // namespace

std::string groupedNumber(std::int64_t value) {
    // Negated as an unsigned number, because the lowest 64-bit value has no positive counterpart
    // and negating it as signed would overflow.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string text = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes before a digit when the digits left, itself included, are a multiple of
        // three. For 1234567 that is at i = 1 (6 left) and i = 4 (3 left). The test on i keeps a
        // space off the front of 123456.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += kNoBreakSpace;
        text += digits[i];
    }
    return text;
}

std::string alignedColumns(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    // The first pass finds the widths, the second writes the lines, since a cell can be padded
    // only once the widest in its column is known.
    for (const auto& row : rows) {
        // Rows may differ in length: taking the larger size means a short row never cuts off
        // widths already found.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], cells(row[c]));
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Cannot go below zero, as the width is the maximum over these same cells.
            const std::string pad(widths[c] - cells(row[c]), ' ');
            if (c == 0)
                line += row[c] + pad;
            else
                line += "  " + pad + row[c];
        }
        // Padding is left at the end when the last cell is empty, as in the row of mean rounds, or
        // when a row has only its first cell. Leading spaces of an empty first cell stay, since
        // they hold the columns in place.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

FoughtRequest reportedRequest(const BattleReport& report) {
    FoughtRequest fought;
    fought.setup = report.setup;
    fought.seed = report.seed;
    // A tally of exactly one battle; computeFigures then works as for a batch, and its averages
    // are that battle's own numbers.
    fought.tally.add(report.result.rounds, report.result.outcome, report.result.attackerLeft,
                     report.result.defenderLeft);
    fought.figures = computeFigures(report.setup, fought.tally);
    fought.shots = report.result.shots;
    fought.threads = 1;
    return fought;
}

std::string forumPost(const ForumSource& source) {
    const FoughtRequest& f = *source.fought;
    const std::string_view sep = source.separator;
    std::string text = "[b]Симуляция боя[/b] — " + heading(source) + "\n\n";
    text += sideBlock(f.setup, 1) + "\n\n" + sideBlock(f.setup, 2) + "\n\n";
    // One battle has no shares or intervals to show, so its post ends here with the plain outcome.
    if (source.battle > 0)
        return text + "[b]Исход[/b]: " + battleOutcome(f) + "\n\n" + lossesAndDebris(f, true) +
               "[url=" + source.link + "]Бой в симуляторе[/url]\n";
    text += "[b]Исход[/b] (95" + std::string(kNoBreakSpace) + "% интервал)\n";
    const auto shares = outcomes(f);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const std::string line = std::string(shares[i].label) + ": [b]" +
                                 percent(shares[i].share.percent, sep) + "[/b] (" +
                                 interval(shares[i].share, sep) + ")";
        text += (i == 0   ? coloured(kAttackerColour, line)
                 : i == 1 ? coloured(kDefenderColour, line)
                          : line) +
                "\n";
    }
    text += "Раундов в среднем: " + rounds(f, sep) + "\n\n" + lossesAndDebris(f, false);
    return text + "[url=" + source.link + "]Бой в симуляторе[/url]\n";
}

std::string fixedWidthText(const ForumSource& source) {
    const FoughtRequest& f = *source.fought;
    const std::string_view sep = source.separator;
    const BattleSetup& s = f.setup;
    std::string text = "Симуляция боя — " + heading(source) + "\n\n";

    // The first header cell is empty because the captions below it need no title; it still has to
    // be there to keep the sides above their own columns.
    std::vector<std::vector<std::string>> setup{{"", "Атакующий", "Защитник"}};
    setup.push_back(
        {"Оружие", std::to_string(s.tech.attacker.attack), std::to_string(s.tech.defender.attack)});
    setup.push_back(
        {"Щиты", std::to_string(s.tech.attacker.shield), std::to_string(s.tech.defender.shield)});
    setup.push_back(
        {"Броня", std::to_string(s.tech.attacker.hull), std::to_string(s.tech.defender.hull)});
    if (anyDrive(s.tech))
        setup.push_back({"Двигатели", drives(s.tech.attacker), drives(s.tech.defender)});
    // typesPresent merges both sides, so a type gets one row even if just one side has it, with a
    // dash from countCell for the other.
    for (const int t : typesPresent(s))
        setup.push_back(
            {unitLabel(t), countCell(s.attackerCounts, t, 1), countCell(s.defenderCounts, t, 2)});
    text += alignedColumns(setup) + "\n";

    if (source.battle > 0) {
        text += "Исход: " + battleOutcome(f) + "\n\n";
    } else {
        std::vector<std::vector<std::string>> shares{{"Исход", "Доля", "95 % интервал"}};
        for (const OutcomeShare& o : outcomes(f))
            shares.push_back(
                {std::string(o.label), percent(o.share.percent, sep), interval(o.share, sep)});
        // Shares the table so that the mean lines up under the shares. The empty third cell keeps
        // the row as long as the others.
        shares.push_back({"Раундов в среднем", rounds(f, sep), ""});
        text += alignedColumns(shares) + "\n";
    }

    const PageFigures& p = f.figures;
    text +=
        alignedColumns(
            {{"Потери за бой", "Атакующий", "Защитник"},
             {"Ресурс Т", groupedNumber(p.attackerLossT), groupedNumber(p.defenderLossT)},
             {"Ресурс К", groupedNumber(p.attackerLossK), groupedNumber(p.defenderLossK)},
             {"Всего", groupedNumber(p.attackerLossTotal), groupedNumber(p.defenderLossTotal)}}) +
        "\n";
    text += "Обломки: " + groupedNumber(p.debrisT) + " Т + " + groupedNumber(p.debrisK) + " К\n";
    text += collectors(f) + "\n\n" + source.link + "\n";
    return text;
}

}  // namespace tavrel
