#pragma once

#include <cstdint>

#include "engine/catalogue.h"

namespace tavrel::fixtures {

// Combat levels in the order the levels hold them (and the page's form lists them); drives at 0.
Technology combatLevels(std::int32_t attack, std::int32_t hull, std::int32_t shield);

// Drive levels of the three kinds; combat levels at 0.
Technology driveLevels(std::int32_t kind1, std::int32_t kind2, std::int32_t kind3);

}  // namespace tavrel::fixtures
