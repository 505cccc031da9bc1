#include "simbridge/figures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/game_rules.h"

namespace tavrel {

namespace {

// The loss sums are whole numbers and are kept exact. A running total in a 64-bit float would
// agree with them while it stays below 2^53, which covers every request within the unit limit;
// past that (huge negative counts, many runs) only an exact sum is independent of the order in
// which runs are added, and it may also leave the 64-bit integer range.
__extension__ using WideInt = __int128;

// Sum over the types of cost x (runs x count - survivors): the cost of everything lost in all
// runs, as a whole number.
WideInt lossSum(const ShipCounts& ships, const std::array<std::int64_t, kTypeCount + 1>& left,
                std::int64_t runs, std::int32_t UnitStats::*cost) {
    WideInt sum = 0;
    for (int t = 1; t <= kTypeCount; ++t) {
        const WideInt lost = static_cast<WideInt>(runs) * ships[t] - left[t];
        sum += lost * (unitStats[t].*cost);
    }
    return sum;
}

std::string integerText(std::int64_t value) {
    return std::to_string(value);
}

}  // namespace

void Tally::add(std::int32_t roundsFought, std::int32_t outcome, const ShipCounts& attackerLeft,
                const ShipCounts& defenderLeft) {
    ++runs;
    rounds += roundsFought;
    if (outcome > 0)
        ++attackerWins;
    else if (outcome < 0)
        ++defenderWins;
    else
        ++draws;
    for (int t = 1; t <= kTypeCount; ++t) {
        attackerSurvivors[t] += attackerLeft[t];
        defenderSurvivors[t] += defenderLeft[t];
    }
}

void Tally::merge(const Tally& other) {
    runs += other.runs;
    attackerWins += other.attackerWins;
    defenderWins += other.defenderWins;
    draws += other.draws;
    rounds += other.rounds;
    for (int t = 1; t <= kTypeCount; ++t) {
        attackerSurvivors[t] += other.attackerSurvivors[t];
        defenderSurvivors[t] += other.defenderSurvivors[t];
    }
}

PageFigures computeFigures(const BattleSetup& setup, const Tally& tally) {
    // Every operation below is an extended-precision one, rounded to nearest with ties to even;
    // the order of the operations is part of the result (see the collector figure).
    const Extended runs = static_cast<Extended>(tally.runs);
    const Extended lossT1 = static_cast<Extended>(
        lossSum(setup.attackerCounts, tally.attackerSurvivors, tally.runs, &UnitStats::costT));
    const Extended lossK1 = static_cast<Extended>(
        lossSum(setup.attackerCounts, tally.attackerSurvivors, tally.runs, &UnitStats::costK));
    const Extended lossT2 = static_cast<Extended>(
        lossSum(setup.defenderCounts, tally.defenderSurvivors, tally.runs, &UnitStats::costT));
    const Extended lossK2 = static_cast<Extended>(
        lossSum(setup.defenderCounts, tally.defenderSurvivors, tally.runs, &UnitStats::costK));
    constexpr Extended debrisShare =
        static_cast<Extended>(kDebrisShare.numerator) / kDebrisShare.denominator;

    PageFigures f;
    f.meanRounds =
        static_cast<Extended>(roundHalfEven(static_cast<Extended>(tally.rounds) * 10 / runs)) / 10;
    f.attackerWinPercent = roundHalfEven(static_cast<Extended>(tally.attackerWins) * 100 / runs);
    f.defenderWinPercent = roundHalfEven(static_cast<Extended>(tally.defenderWins) * 100 / runs);
    f.drawPercent = roundHalfEven(static_cast<Extended>(tally.draws) * 100 / runs);
    const Extended debrisT = (lossT1 + lossT2) * debrisShare / runs;
    const Extended debrisK = (lossK1 + lossK2) * debrisShare / runs;
    f.debrisT = roundHalfEven(debrisT);
    f.debrisK = roundHalfEven(debrisK);
    // Adding 0.5 before rounding is not a ceiling: with half-even rounding, no debris
    // still rounds 0.5 down to 0 collectors.
    f.collectorsNeeded = roundHalfEven((debrisT + debrisK) / kCollectorCapacity + 0.5L);
    f.attackerLossT = roundHalfEven(lossT1 / runs);
    f.attackerLossK = roundHalfEven(lossK1 / runs);
    f.defenderLossT = roundHalfEven(lossT2 / runs);
    f.defenderLossK = roundHalfEven(lossK2 / runs);
    f.attackerLossTotal = roundHalfEven((lossT1 + lossK1) / runs);
    f.defenderLossTotal = roundHalfEven((lossT2 + lossK2) / runs);
    for (int t = 1; t <= kTypeCount; ++t) {
        f.attackerSurvivors[t] =
            static_cast<Extended>(
                roundHalfEven(static_cast<Extended>(tally.attackerSurvivors[t]) * 10 / runs)) /
            10;
        f.defenderSurvivors[t] =
            static_cast<Extended>(
                roundHalfEven(static_cast<Extended>(tally.defenderSurvivors[t]) * 10 / runs)) /
            10;
    }
    return f;
}

std::string formatDecimal(Extended value, std::string_view separator) {
    if (value == 0 || !std::isfinite(value))
        return "0";

    // Round to 15 significant digits: "d.dddddddddddddde±x".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14Le", value);
    std::string_view text(buffer);
    std::string sign;
    if (text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    std::string digits;
    digits += text[0];
    digits += text.substr(2, e - 2);
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

    // Drop trailing zeros: what is left is the shortest form at that precision.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // Place the separator: the first digit stands for 10^exponent.
    const int intDigits = exponent + 1;
    std::string result = sign;
    if (intDigits <= 0) {
        result += "0";
        result += separator;
        result.append(static_cast<std::size_t>(-intDigits), '0');
        result += digits;
    } else if (static_cast<std::size_t>(intDigits) >= digits.size()) {
        result += digits;
        result.append(static_cast<std::size_t>(intDigits) - digits.size(), '0');
    } else {
        result += digits.substr(0, static_cast<std::size_t>(intDigits));
        result += separator;
        result += digits.substr(static_cast<std::size_t>(intDigits));
    }
    return result;
}

std::vector<std::string> pageStatements(const PageFigures& figures, std::string_view separator) {
    const std::array<std::string, 13> values{formatDecimal(figures.meanRounds, separator),
                                             integerText(figures.attackerWinPercent),
                                             integerText(figures.defenderWinPercent),
                                             integerText(figures.drawPercent),
                                             integerText(figures.debrisT),
                                             integerText(figures.debrisK),
                                             integerText(figures.collectorsNeeded),
                                             integerText(figures.attackerLossT),
                                             integerText(figures.attackerLossK),
                                             integerText(figures.defenderLossT),
                                             integerText(figures.defenderLossK),
                                             integerText(figures.attackerLossTotal),
                                             integerText(figures.defenderLossTotal)};

    std::vector<std::string> statements;
    statements.reserve(values.size() + 2 * kTypeCount);
    for (std::size_t i = 0; i < values.size(); ++i) {
        statements.push_back("document.getElementById(\"" + std::string(kFigureIds[i]) +
                             "\").innerHTML=\"" + values[i] + "\";");
    }
    // A survivor figure is a script number, not page text: with a comma for a separator,
    // showRez("SH",44,5) would hand the page 44 and a stray third argument. Whole figures, all
    // that one battle gives, read the same either way.
    for (int t = 1; t <= kTypeCount; ++t) {
        const std::string code(unitCode[t]);
        statements.push_back("showRez(\"" + code + "\"," +
                             formatDecimal(figures.attackerSurvivors[t], ".") + ");");
        statements.push_back("showRez(\"" + code + "2\"," +
                             formatDecimal(figures.defenderSurvivors[t], ".") + ");");
    }
    return statements;
}

}  // namespace tavrel
