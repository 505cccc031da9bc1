#pragma once

// The simulator page's address query, read and written in one place: the keys of the page's form
// that carry a battle's set-up, the key that asks for a battle, and the addresses that reopen or
// share a set-up.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "simbridge/params.h"
#include "simbridge/request_setup.h"

namespace tavrel {

// One key of the page's form and the part of a set-up it carries: one side's technology level or
// one side's count of a unit type.
struct SetupKey {
    std::string name;                           // with the side's suffix: "attack", "br2", "RB2"
    int side = 1;                               // 1 attacker, 2 defender
    std::int32_t Technology::*level = nullptr;  // the level it carries; null for a unit count
    int type = 0;                               // the unit type it counts, 1..23; 0 for a level
};

// Every key of the form, in the form's order: the attacker's six levels (attack, br, shield, B, A,
// P) and the counts of the types he may send by their codes, then the same for the defender with
// "2" after each key, all 23 types. The attacker has no key for a type he may not send.
const std::vector<SetupKey>& setupKeys();

// The value that key carries in setup.
std::int32_t keyValue(const BattleSetup& setup, const SetupKey& key);
void setKeyValue(BattleSetup& setup, const SetupKey& key, std::int32_t value);

// True when the list's "sim" value is exactly the text "1": the page asks for a battle.
bool isSimulationRequest(const ParamList& params);

// Reads every key of the form. A key that is absent or malformed reads as 0, and the counts the
// attacker may not send stay 0 whatever the address says.
BattleSetup readSetup(const ParamList& params);

// The set-up that an address of the simulator page carries, read as a request is read. An address
// without "sim=1" still carries one: the page fills its fields from it.
BattleSetup setupFromAddress(std::string_view address);

// The set-up as KEY=VALUE items joined by "&": only the keys whose value is not 0 (an absent key
// reads as 0), in the form's order. Values are plain decimal integers.
std::string setupQuery(const BattleSetup& setup);

// The address that opens the set-up in the offline simulator page with its fields filled and
// nothing fought: "http://", the offline page's prefix (with the start-up parameters, as the
// battle links are rewritten to), then the keys, always after an "&" because the first item
// after "?" is never read. There is no "sim" key, so the navigation is no request.
std::string reopenAddress(std::string_view offlinePrefix, const BattleSetup& setup);

// The shortest address of a request for the set-up, as tavrel-battle takes it: "sim=1", then the
// keys after an "&".
std::string requestAddress(const BattleSetup& setup);

// The link to the maker's online simulator for the set-up: "http://", the site host,
// "/fleetsim/?qqq=1&" and the keys; the form that the battle-link command rewrites and opens.
// The neutral "qqq=1" goes first, as in the page's own addresses, so that a reader of the link as
// it is, which never reads the first item after "?", loses no key.
std::string shareLink(std::string_view siteHost, const BattleSetup& setup);

}  // namespace tavrel
