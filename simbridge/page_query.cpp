/*
 * Moves a battle's set-up between the page's address query and a BattleSetup. One list of keys
 * drives both directions: readSetup stores a parsed integer through each key, and setupQuery walks
 * the same list and writes the values that are not 0. The address builders differ only in what
 * they put before that query.
 */
#include "simbridge/page_query.h"

#include <array>
#include <utility>

namespace tavrel {

namespace {

// One side's level keys as the form names them; the defender's add "2".
// clang-format off
constexpr std::array<std::pair<std::string_view, std::int32_t Technology::*>, 6> kLevelKeys{{
    {"attack", &Technology::attack}, {"br", &Technology::hull},  {"shield", &Technology::shield},
    {"B",      &Technology::drive1}, {"A",  &Technology::drive2}, {"P",     &Technology::drive3},
}};
// clang-format on

// The value a key carries, for a set-up that may be const or not.
template <class Setup>
auto& valueIn(Setup& setup, const SetupKey& key) {
    // A non-null level decides alone and type is then ignored; otherwise type indexes the counts,
    // where a side other than 1 means the defender. The result refers into setup itself, which is
    // how setKeyValue writes through it.
    if (key.level)
        return setup.tech.side(key.side).*key.level;
    return (key.side == 1 ? setup.attackerCounts : setup.defenderCounts)[key.type];
}

}  // namespace

const std::vector<SetupKey>& setupKeys() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<SetupKey> keys = [] {
        std::vector<SetupKey> all;
        for (int side = 1; side <= 2; ++side) {
            const std::string suffix = side == 1 ? "" : "2";
            for (const auto& [name, level] : kLevelKeys)
                all.push_back({std::string(name) + suffix, side, level, 0});
            for (int t = 1; t <= kTypeCount; ++t)
                if (side == 2 || attackerMaySend(t))
                    all.push_back({std::string(unitCode[t]) + suffix, side, nullptr, t});
        }
        return all;
    }();
    return keys;
}

std::int32_t keyValue(const BattleSetup& setup, const SetupKey& key) {
    return valueIn(setup, key);
}

void setKeyValue(BattleSetup& setup, const SetupKey& key, std::int32_t value) {
    valueIn(setup, key) = value;
}

bool isSimulationRequest(const ParamList& params) {
    return params.value("sim") == "1";
}

BattleSetup readSetup(const ParamList& params) {
    BattleSetup setup;
    for (const SetupKey& key : setupKeys())
        setKeyValue(setup, key, params.integer(key.name));
    return setup;
}

BattleSetup setupFromAddress(std::string_view address) {
    ParamList params;
    // Cutting at "&" alone leaves everything before the first "&" as one entry: "x?attack=5&br=3"
    // gives "BR=3" and "X?ATTACK=5", so br reads 3 and attack reads 0.
    params.replace(splitParams(address, "&"));
    return readSetup(params);
}

std::string setupQuery(const BattleSetup& setup) {
    std::string query;
    for (const SetupKey& key : setupKeys()) {
        const std::int32_t value = keyValue(setup, key);
        if (value == 0)
            continue;
        if (!query.empty())
            query += '&';
        query += key.name;
        query += '=';
        query += std::to_string(value);
    }
    return query;
}

std::string reopenAddress(std::string_view offlinePrefix, const BattleSetup& setup) {
    std::string address = "http://";
    address += offlinePrefix;
    if (address.back() != '&')
        address += '&';
    return address + setupQuery(setup);
}

std::string requestAddress(const BattleSetup& setup) {
    const std::string keys = setupQuery(setup);
    return keys.empty() ? "sim=1" : "sim=1&" + keys;
}

std::string shareLink(std::string_view siteHost, const BattleSetup& setup) {
    std::string link = "http://";
    link += siteHost;
    link += "/fleetsim/?qqq=1&";
    return link + setupQuery(setup);
}

}  // namespace tavrel
