/*
 * Builds one JSON object as text by appending to a single string. figuresJson opens the object
 * with the page figures, lets addStatistics and addPrecision append their fields to the same
 * string when their data is given, and adds the closing brace last. Arrays and nested objects are
 * first built in strings of their own, then handed to addField as finished values. Doubles from
 * the statistics and the precision go through jsonNumber, while the page's decimals use
 * formatDecimal.
 */
#include "cli/output.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrel::cli {

namespace {

std::string number(double value) {
    return jsonNumber(value);
}

// The comma comes first, so the object must already hold a field when this is called. Neither name
// nor value is quoted further or escaped: value has to be finished JSON, and name must need no
// escaping.
void addField(std::string& json, std::string_view name, const std::string& value) {
    json += ",\"";
    json += name;
    json += "\":";
    json += value;
}

void addShare(std::string& json, std::string_view id, const Share& share) {
    addField(json, std::string(id) + "_low", number(share.low));
    addField(json, std::string(id) + "_high", number(share.high));
}

void addSpread(std::string& json, std::string_view id, const Spread& s) {
    // clang-format off
    const std::array<std::pair<std::string_view, double>, 7> parts{{
        {"_mean", s.mean}, {"_sd",  s.sd},  {"_p5",  s.p5}, {"_p50", s.p50},
        {"_p95",  s.p95},  {"_min", s.min}, {"_max", s.max},
    }};
    // clang-format on
    for (const auto& [suffix, value] : parts)
        addField(json, std::string(id) + std::string(suffix), number(value));
}

void addStatistics(std::string& json, const BattleStatistics& st) {
    addField(json, "battles", std::to_string(st.battles));
    addField(json, "seed", std::to_string(st.seed));
    addShare(json, "win", st.attackerWins);
    addShare(json, "loos", st.defenderWins);
    addShare(json, "draw", st.draws);
    addField(json, "steps_mean", number(st.roundsMean));
    std::string rounds = "[";
    // The comma goes before every element but the first, so an empty list still closes as "[]".
    for (std::size_t r = 0; r < st.roundCounts.size(); ++r)
        rounds += (r ? "," : "") + std::to_string(st.roundCounts[r]);
    addField(json, "steps_hist", rounds + "]");
    // Index 0 of losses is the attacker and index 1 the defender; each spread becomes seven
    // fields, from "_mean" to "_max".
    addSpread(json, "att_lose_t", st.losses[0].first);
    addSpread(json, "att_lose_k", st.losses[0].second);
    addSpread(json, "att_lose_all", st.losses[0].both);
    addSpread(json, "def_lose_t", st.losses[1].first);
    addSpread(json, "def_lose_k", st.losses[1].second);
    addSpread(json, "def_lose_all", st.losses[1].both);
    // clang-format off
    const std::array<std::pair<std::string_view, const Spread*>, 3> debris{{
        {"scrap_t",   &st.debrisFirst},
        {"scrap_k",   &st.debrisSecond},
        {"scrap_all", &st.debrisBoth},
    }};
    // clang-format on
    for (const auto& [id, spread] : debris) {
        // Debris gets two of the seven figures that addSpread would write, hence the direct calls.
        addField(json, std::string(id) + "_mean", number(spread->mean));
        addField(json, std::string(id) + "_p95", number(spread->p95));
    }
    addField(json, "scrap_koll_mean", number(st.collectors.mean));
    addField(json, "scrap_koll_p95", std::to_string(st.collectors95));

    std::string survivors = "{";
    for (const SurvivorSpread& s : st.survivors) {
        // A size above 1 means an entry already follows the opening brace, so a comma is due.
        if (survivors.size() > 1)
            survivors += ",";
        // The side is part of the key: code "SH" stays "SH" for side 1 and becomes "SH2" for side
        // 2. figuresJson uses the same keys at the top level, and nesting these under "survivors"
        // keeps the two sets apart.
        survivors += "\"" + std::string(unitCode[s.column.type]) + (s.column.side == 2 ? "2" : "") +
                     "\":{\"mean\":" + number(s.mean) + ",\"sd\":" + number(s.sd) +
                     ",\"min\":" + std::to_string(s.min) + ",\"max\":" + std::to_string(s.max) +
                     "}";
    }
    addField(json, "survivors", survivors + "}");

    const Histogram& h = st.attackerLosses;
    auto list = [](const std::vector<std::int64_t>& numbers) {
        std::string text = "[";
        for (std::size_t i = 0; i < numbers.size(); ++i)
            text += (i ? "," : "") + std::to_string(numbers[i]);
        return text + "]";
    };
    std::string histogram = "{\"from\":" + std::to_string(h.from) +
                            ",\"width\":" + std::to_string(h.width) +
                            ",\"step\":" + std::to_string(h.step) + ",\"counts\":" + list(h.counts);
    // "values" is left out when empty, so a reader of the JSON must treat it as optional.
    if (!h.values.empty())
        histogram += ",\"values\":" + list(h.values);
    addField(json, "att_lose_hist", histogram + "}");
    addField(json, "best_battle", std::to_string(st.named.best));
    addField(json, "worst_battle", std::to_string(st.named.worst));
    addField(json, "median_battle", std::to_string(st.named.median));
}

void addPrecision(std::string& json, const PrecisionReached& p) {
    // Written by hand up to "battles" because addField needs a field before its comma.
    std::string object = "{\"goal\":" + number(p.goal) + ",\"most\":" + std::to_string(p.most) +
                         ",\"battles\":" + std::to_string(p.battles);
    // The order must match halfWidths: index 0 is the attacker's wins, 1 the defender's, 2 the
    // draws.
    const std::array<std::string_view, 3> shares{"win", "loos", "draw"};
    for (std::size_t i = 0; i < shares.size(); ++i)
        addField(object, std::string(shares[i]) + "_half", number(p.halfWidths[i]));
    addField(object, "reached", p.reached ? "true" : "false");
    addField(object, "most_reached", p.mostReached ? "true" : "false");
    addField(json, "precision", object + "}");
}

}  // namespace

std::string jsonNumber(double value) {
    // Never an exponent-only or bare form that JSON refuses, since the values are finite.
    std::array<char, 32> buffer{};
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // double, at most 24 characters, so 32 are enough. It adds no terminating zero, which is why
    // the string is built up to end. An infinity or NaN would come out as a word that JSON
    // refuses, so callers must pass finite values.
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc{} ? std::string(buffer.data(), end) : std::string("0");
}

std::string figuresJson(const PageFigures& figures, const BattleStatistics* stats,
                        const PrecisionReached* precision) {
    // The decimal form never has an exponent, a leading "+" or a bare "." - always a JSON number.
    const std::array<std::int64_t, 12> integers{figures.attackerWinPercent,
                                                figures.defenderWinPercent,
                                                figures.drawPercent,
                                                figures.debrisT,
                                                figures.debrisK,
                                                figures.collectorsNeeded,
                                                figures.attackerLossT,
                                                figures.attackerLossK,
                                                figures.defenderLossT,
                                                figures.defenderLossK,
                                                figures.attackerLossTotal,
                                                figures.defenderLossTotal};
    std::string json = "{\"steps\":" + formatDecimal(figures.meanRounds, ".");
    // The ids are shifted by one because the first figure, the steps, is already written:
    // attackerWinPercent at 0 takes id 1, and defenderLossTotal at 11 takes id 12. Reordering
    // integers would put values under the wrong names.
    for (std::size_t i = 0; i < integers.size(); ++i)
        json += ",\"" + std::string(kFigureIds[i + 1]) + "\":" + std::to_string(integers[i]);
    // Types count from 1 to kTypeCount inclusive, so index 0 of the survivor arrays is not
    // printed.
    for (int t = 1; t <= kTypeCount; ++t) {
        const std::string code(unitCode[t]);
        json += ",\"" + code + "\":" + formatDecimal(figures.attackerSurvivors[t], ".");
        json += ",\"" + code + "2\":" + formatDecimal(figures.defenderSurvivors[t], ".");
    }
    if (stats)
        addStatistics(json, *stats);
    if (precision)
        addPrecision(json, *precision);
    json += "}";
    return json;
}

}  // namespace tavrel::cli
