/*
 * Reads ranges of form keys from text and fights lists of set-ups one after another. The readers
 * return either a checked range or a message, and check the number of values before any list of
 * them is built. fightPoints turns each set-up into a request with a seed derived from that
 * set-up, so a result does not depend on the point's place in the list. A stop ends the list early
 * and leaves the finished points in order.
 */
#include "analysis/points.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "simbridge/batch.h"

namespace tavrel {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// A plain decimal number from 0 to 2147483647: no sign, no blanks.
std::optional<std::int32_t> readValue(std::string_view text) {
    // from_chars would accept a minus sign, so the first character is checked here; this also
    // turns away empty text.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error code catches numbers too large, such as 2147483648; the end pointer catches
    // trailing characters, as in "12x".
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// "KEY=FROM:TO[:STEP]" with the step given exactly when withStep is; the values are not yet
// checked against each other.
std::variant<KeyRange, std::string> readRange(std::string_view text, bool withStep) {
    const std::string shape = withStep ? "KEY=FROM:TO:STEP" : "KEY=FROM:TO";
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return "wants " + shape + ", not " + quoted(text);
    const std::string_view name = text.substr(0, eq);
    const SetupKey* key = findSetupKey(name);
    if (!key)
        return "unknown unit code or level key " + quoted(name) +
               " (codes as in the address: I, I2, RB2...; levels: attack br shield B A P, with "
               "2 for the defender)";
    std::vector<std::string_view> parts;
    std::string_view rest = text.substr(eq + 1);
    // Splits at each colon and keeps empty parts, so "1::3" yields an empty middle part that
    // readValue refuses rather than a range with a part missing.
    for (std::size_t colon; (colon = rest.find(':')) != std::string_view::npos;) {
        parts.push_back(rest.substr(0, colon));
        rest = rest.substr(colon + 1);
    }
    parts.push_back(rest);
    if (parts.size() != (withStep ? 3u : 2u))
        return "wants " + shape + ", not " + quoted(text);
    // The last entry is the step and stays 1 when the text gives none. The count of parts was
    // checked above, so the index stays within the array.
    std::array<std::int32_t, 3> numbers{0, 0, 1};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto value = readValue(parts[i]);
        if (!value)
            return "wants whole numbers from 0 to 2147483647 in " + shape + ", not " +
                   quoted(parts[i]);
        numbers[i] = *value;
    }
    KeyRange range{*key, numbers[0], numbers[1], numbers[2]};
    if (range.from > range.to)
        return "FROM " + std::to_string(range.from) + " is above TO " + std::to_string(range.to) +
               " in " + quoted(text);
    if (range.step < 1)
        return "a STEP of 0 never gets from FROM to TO in " + quoted(text);
    return range;
}

std::int64_t valueCount(const KeyRange& range) {
    // Worked out in 64 bits, because 0 to 2147483647 by 1 has 2147483648 values. Division drops
    // the rest: 0 to 10 by 3 gives 4 values (0, 3, 6, 9). The step must not be 0, which readRange
    // has ruled out.
    return (std::int64_t{range.to} - range.from) / range.step + 1;
}

}  // namespace

std::vector<std::int32_t> KeyRange::values() const {
    std::vector<std::int32_t> all;
    // The counter is 64 bits wide so that it can pass a TO of 2147483647 and end the loop. A step
    // below 1 would never get there.
    for (std::int64_t v = from; v <= to; v += step)
        all.push_back(static_cast<std::int32_t>(v));
    return all;
}

const SetupKey* findSetupKey(std::string_view name) {
    for (const SetupKey& key : setupKeys())
        if (sameName(key.name, name))
            return &key;
    return nullptr;
}

std::variant<KeyRange, std::string> readSweepRange(std::string_view text) {
    auto range = readRange(text, true);
    // get_if gives null when readRange returned a message, which then passes through unchanged.
    if (const auto* r = std::get_if<KeyRange>(&range); r && valueCount(*r) > kMostSweepPoints)
        return std::to_string(valueCount(*r)) + " points in " + quoted(text) + ": a sweep has " +
               std::to_string(kMostSweepPoints) + " at most";
    return range;
}

std::variant<std::array<KeyRange, 2>, std::string> readGridRanges(std::string_view text) {
    // Splits at the first comma only; a further one stays in the second part and fails there as a
    // number.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return "wants KEY1=FROM:TO,KEY2=FROM:TO, not " + quoted(text);
    std::array<KeyRange, 2> ranges;
    const std::array<std::string_view, 2> parts{text.substr(0, comma), text.substr(comma + 1)};
    for (std::size_t i = 0; i < 2; ++i) {
        auto range = readRange(parts[i], false);
        if (auto* error = std::get_if<std::string>(&range))
            return std::move(*error);
        ranges[i] = std::get<KeyRange>(range);
        if (!ranges[i].key.level)
            return "the grid is over technology levels, and " + quoted(ranges[i].key.name) +
                   " is a unit code";
        if (valueCount(ranges[i]) > kMostGridValues)
            return std::to_string(valueCount(ranges[i])) + " values of " + ranges[i].key.name +
                   ": a grid has " + std::to_string(kMostGridValues) + " at most along each key";
    }
    // Compares the names from the form's table, not the text, so "attack" and "ATTACK" count as
    // the same key.
    if (ranges[0].key.name == ranges[1].key.name)
        return "a grid needs two different keys, not " + ranges[0].key.name + " twice";
    return ranges;
}

std::uint64_t pointSeed(std::uint64_t seed, const BattleSetup& setup) {
    // FNV-1a of the set-up's query, which names every value the set-up holds, once.
    std::uint64_t hash = 14695981039346656037ull;
    // Equal set-ups give equal hashes and so equal seeds; changing one value of the query changes
    // the input to the hash.
    for (const char c : setupQuery(setup)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // runSeed's streams of a negative number are no battle's: the points' seeds stand apart from
    // the battles of a batch seeded with seed.
    return runSeed(runSeed(seed, -1), static_cast<std::int64_t>(hash));
}

std::string pointsRefusal(const std::vector<BattleSetup>& setups) {
    for (const BattleSetup& setup : setups)
        if (std::string refusal = sizeRefusal(setup); !refusal.empty())
            return refusal;
    return {};
}

FoughtPoints fightPoints(const std::vector<BattleSetup>& setups, const PointSettings& settings,
                         PointsControl* control) {
    FoughtPoints fought;
    fought.points.reserve(setups.size());
    for (const BattleSetup& setup : setups) {
        RequestOrder order;
        order.setup = setup;
        order.runs = settings.runs;
        order.precision = settings.precision;
        order.threads = settings.threads;
        order.seed = pointSeed(settings.seed, setup);
        order.decimalSeparator = settings.decimalSeparator;
        order.keepStatistics = settings.keepStatistics;
        order.countByType = settings.countByType;
        FoughtRequest point = fightRequest(order, control ? control->battles : nullptr);
        // An interrupted point is dropped, not kept with part of its battles, so points holds
        // complete results for the first set-ups of the list.
        if (point.stopped) {
            fought.stopped = true;
            break;
        }
        fought.points.push_back(std::move(point));
        // Raised only after the point is stored. Relaxed order is enough for a bare progress
        // count; a reader must not take it as leave to read the points.
        if (control)
            control->pointsDone.fetch_add(1, std::memory_order_relaxed);
    }
    return fought;
}

}  // namespace tavrel
