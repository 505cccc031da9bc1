#pragma once

#include <cstdint>
#include <vector>

#include "engine/catalogue.h"
#include "simbridge/request_setup.h"

namespace tavrel::fixtures {

// A set-up written as the levels of both sides and a few (type, count) pairs per side; for the
// tests that link the bridge.
struct Units {
    int type;
    std::int32_t count;
};

inline BattleSetup makeSetup(Technology tech1, Technology tech2, const std::vector<Units>& side1,
                             const std::vector<Units>& side2) {
    BattleSetup setup;
    setup.tech.attacker = tech1;
    setup.tech.defender = tech2;
    for (const Units& u : side1)
        setup.attackerCounts[u.type] = u.count;
    for (const Units& u : side2)
        setup.defenderCounts[u.type] = u.count;
    return setup;
}

}  // namespace tavrel::fixtures
