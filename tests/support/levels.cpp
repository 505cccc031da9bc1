/*
 * Builds Technology values for tests by setting three fields of a fresh object, so the other
 * fields keep whatever defaults Technology gives them.
 */
#include "tests/support/levels.h"

namespace tavrel::fixtures {

Technology combatLevels(std::int32_t attack, std::int32_t hull, std::int32_t shield) {
    Technology tech;
    tech.attack = attack;
    tech.hull = hull;
    tech.shield = shield;
    return tech;
}

Technology driveLevels(std::int32_t kind1, std::int32_t kind2, std::int32_t kind3) {
    Technology tech;
    tech.drive1 = kind1;
    tech.drive2 = kind2;
    tech.drive3 = kind3;
    return tech;
}

}  // namespace tavrel::fixtures
