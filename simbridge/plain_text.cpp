/*
 * Turns set-ups, unit types and battle results into Russian text. Both kinds of unit list go
 * through unitList, which is handed one function for a count's text and one for a type's name:
 * setupSummary uses whole counts with codes, resultLines uses survivors with display names.
 * Statistics are rounded by fixed, while mean rounds and survivors of the page's figures go
 * through formatDecimal; both are grouped afterwards. resultLines and statisticsLines return lines
 * without line ends, which plainText adds.
 */
#include "simbridge/plain_text.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "simbridge/digit_groups.h"

namespace tavrel {

namespace {

// COUNT NAME items of one side in type order joined by " + ", or "—" when there are none.
// count(t) gives the text of type t's count, empty for a type left out; name(t) what the type is
// called.
template <typename CountText, typename Name>
std::string unitList(CountText count, Name name) {
    std::string text;
    for (int t = 1; t <= kTypeCount; ++t) {
        const std::string value = count(t);
        if (value.empty())
            continue;
        // Testing the text and not t keeps " + " away from the front when the first types are left
        // out.
        if (!text.empty())
            text += " + ";
        text += value;
        text += ' ';
        text += name(t);
    }
    return text.empty() ? std::string("—") : text;
}

std::string_view codeOf(int type) {
    return unitCode[type];
}

std::string sideUnits(const ShipCounts& ships, int side) {
    return unitList(
        [&](int t) {
            // The side matters only here: a count the attacker holds for a type he may not send is
            // dropped, while the same count for the defender is shown.
            if (ships[t] == 0 || (side == 1 && !attackerMaySend(t)))
                return std::string();
            return groupedInteger(ships[t]);
        },
        codeOf);
}

// Shields come before hull, unlike the form's keys, where br (hull) precedes shield; the two
// orders must not be mixed up.
std::string levels(const Technology& tech) {
    return std::to_string(tech.attack) + "/" + std::to_string(tech.shield) + "/" +
           std::to_string(tech.hull);
}

std::string survivorList(const std::array<Extended, kTypeCount + 1>& survivors,
                         std::string_view separator) {
    return unitList(
        [&](int t) {
            // Only an exact 0 is left out, so a very small survivor figure still gets its item.
            return survivors[t] == 0 ? std::string()
                                     : groupDigits(formatDecimal(survivors[t], separator));
        },
        unitDisplayName);
}

// One labelled line of the results; a percentage gets its sign after the number.
struct ResultLine {
    std::string_view label;
    // A pointer to the member and not a value, so that the constant table serves any PageFigures
    // and resultLines can recognise the defender's rows by comparing it.
    std::int64_t PageFigures::*figure;
    bool percent;
};

// clang-format off
constexpr std::array<ResultLine, 12> kResultLines{{
    {"Победа атакующего",        &PageFigures::attackerWinPercent,        true},
    {"Победа защитника",         &PageFigures::defenderWinPercent,       true},
    {"Ничья",                    &PageFigures::drawPercent,       true},
    {"Обломки: ресурс Т",        &PageFigures::debrisT,           false},
    {"Обломки: ресурс К",        &PageFigures::debrisK,           false},
    {"Коллекторов на обломки",   &PageFigures::collectorsNeeded,  false},
    {"Потери атакующего: Т",     &PageFigures::attackerLossT,     false},
    {"Потери атакующего: К",     &PageFigures::attackerLossK,     false},
    {"Потери атакующего, всего", &PageFigures::attackerLossTotal, false},
    {"Потери защитника: Т",      &PageFigures::defenderLossT,     false},
    {"Потери защитника: К",      &PageFigures::defenderLossK,     false},
    {"Потери защитника, всего",  &PageFigures::defenderLossTotal, false},
}};
// clang-format on

// value rounded to decimals places, with separator before them and its whole part grouped. The
// fixed form never has an exponent; "-0" would only confuse, so it is plain 0.
std::string fixed(double value, int decimals, std::string_view separator) {
    // The limit is half a unit of the last decimal: with one decimal it is 0.05, so -0.04 becomes
    // 0 and prints as "0.0" and not as "-0.0".
    if (value == 0 || std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0;
    // Holds 63 characters and the closing null; snprintf cuts a longer number short and does not
    // write past the end.
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    std::string text(buffer.data());
    // With 0 decimals there is no point to replace. The separator goes in before the grouping, the
    // same order as for the survivors.
    if (const std::size_t dot = text.find('.'); dot != std::string::npos)
        text.replace(dot, 1, separator);
    return groupDigits(text);
}

std::string shareText(const Share& share, std::string_view separator) {
    // The sign follows the share and the upper bound only, as in "52.3 % (95 %: 49.1 … 55.5 %)".
    return fixed(share.percent, 1, separator) + " % (95 %: " + fixed(share.low, 1, separator) +
           " … " + fixed(share.high, 1, separator) + " %)";
}

std::string lossText(const Spread& loss, std::string_view separator) {
    return "среднее " + fixed(loss.mean, 0, separator) + ", 5 % " + fixed(loss.p5, 0, separator) +
           ", 50 % " + fixed(loss.p50, 0, separator) + ", 95 % " + fixed(loss.p95, 0, separator) +
           ", мин. " + fixed(loss.min, 0, separator) + ", макс. " + fixed(loss.max, 0, separator);
}

}  // namespace

std::string_view unitDisplayName(int type) {
    return unitName[type].empty() ? unitCode[type] : unitName[type];
}

std::string unitDescription(int type) {
    const UnitStats& unit = unitStats[type];
    std::string text(unitDisplayName(type));
    if (!unitName[type].empty())
        text += " (" + std::string(unitCode[type]) + ")";
    // The higher limit is tested first, because a type above kLastDefenceType is above
    // kLastShipType too and would otherwise be called a defence.
    text += type > kLastDefenceType ? ", купол" : type > kLastShipType ? ", оборона" : ", корабль";
    text += "\nОружие " + groupedInteger(unit.attack) + ", щиты " + groupedInteger(unit.shield) +
            ", броня " + groupedInteger(unit.hull) + " (без технологий)";
    // The note replaces the price only when both costs are 0; with a single 0 both amounts are
    // printed.
    if (unit.costT == 0 && unit.costK == 0)
        text += "\nСтоимость: 0 — " + std::string(kDefenceCostNote);
    else
        text += "\nСтоимость: " + groupedInteger(unit.costT) + " Т + " +
                groupedInteger(unit.costK) + " К";
    return text;
}

std::string setupSummary(const BattleSetup& setup) {
    return sideUnits(setup.attackerCounts, 1) + ", " + sideUnits(setup.defenderCounts, 2) +
           " ур. " + levels(setup.tech.attacker) + " ↔ " + levels(setup.tech.defender);
}

std::vector<std::string> resultLines(const PageFigures& figures, std::string_view separator) {
    std::vector<std::string> lines;
    // The 3 are the rounds line and the two survivor lines: 12 + 3 = 15 at most, or 13 when the
    // defender's three loss rows shrink to one.
    lines.reserve(kResultLines.size() + 3);
    lines.push_back("Раундов: " + groupDigits(formatDecimal(figures.meanRounds, separator)));
    const bool defenderLostNothing =
        figures.defenderLossT == 0 && figures.defenderLossK == 0 && figures.defenderLossTotal == 0;
    for (const ResultLine& line : kResultLines) {
        // The note takes the place of the first loss row, so it keeps the table's order; the check
        // below then drops the other two rows. Reordering the table's loss rows would move the
        // note with the T row.
        if (defenderLostNothing && line.figure == &PageFigures::defenderLossT) {
            lines.push_back("Потери защитника: 0 (" + std::string(kDefenceCostNote) + ")");
            continue;
        }
        if (defenderLostNothing && (line.figure == &PageFigures::defenderLossK ||
                                    line.figure == &PageFigures::defenderLossTotal))
            continue;
        std::string text(line.label);
        text += ": ";
        text += groupedInteger(figures.*line.figure);
        if (line.percent)
            text += " %";
        lines.push_back(std::move(text));
    }
    lines.push_back("Уцелели у атакующего: " + survivorList(figures.attackerSurvivors, separator));
    lines.push_back("Уцелели у защитника: " + survivorList(figures.defenderSurvivors, separator));
    return lines;
}

std::vector<std::string> statisticsLines(const BattleStatistics& statistics,
                                         std::string_view separator) {
    // The battles' numbers and the seed are left plain: they are typed into tavrel-battle.
    std::vector<std::string> lines{
        "Боёв: " + groupedInteger(statistics.battles) +
            ", начальное число: " + std::to_string(statistics.seed),
        "Победа атакующего: " + shareText(statistics.attackerWins, separator),
        "Победа защитника: " + shareText(statistics.defenderWins, separator),
        "Ничья: " + shareText(statistics.draws, separator),
        "Раундов в среднем: " + fixed(statistics.roundsMean, 2, separator),
        "Потери атакующего, всего: " + lossText(statistics.losses[0].both, separator),
    };
    // Index 0 of losses is the attacker and 1 the defender. One battle with a costly loss is
    // enough to show the line, since the largest loss is then above 0 even if the least is 0.
    if (!lostNothingOfValue(statistics.losses[1].both))
        lines.push_back("Потери защитника, всего: " +
                        lossText(statistics.losses[1].both, separator));
    // Kept apart from the first lines because the defender's optional line has to stand between
    // the two groups.
    const std::vector<std::string> rest{
        "Обломки, всего: среднее " + fixed(statistics.debrisBoth.mean, 0, separator) + ", 95 % " +
            fixed(statistics.debrisBoth.p95, 0, separator),
        "Коллекторов хватит в 95 % боёв: " + groupedInteger(statistics.collectors95),
        "Лучший бой для атакующего: №" + std::to_string(statistics.named.best),
        "Худший бой для атакующего: №" + std::to_string(statistics.named.worst),
        "Бой у медианы потерь атакующего: №" + std::to_string(statistics.named.median),
    };
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

std::string plainText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace tavrel
