/*
 * Sets three fields of a new TTech for a test, either combat or drive levels.
 */
#include "tests/support/levels.h"

namespace tavrel::fixtures {

TTech combatLevels(std::int32_t attack, std::int32_t hull, std::int32_t shield) {
    TTech tech;
    tech.attack = attack;
    tech.br = hull;
    tech.shield = shield;
    return tech;
}

TTech driveLevels(std::int32_t kind1, std::int32_t kind2, std::int32_t kind3) {
    TTech tech;
    // The kinds go to B, A and P in that order.
    tech.B = kind1;
    tech.A = kind2;
    tech.P = kind3;
    return tech;
}

}  // namespace tavrel::fixtures
