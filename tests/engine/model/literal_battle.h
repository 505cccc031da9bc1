#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/catalogue.h"

namespace tavrel::literal {

// One combat unit, every field kept with the unit.
struct Unit {
    std::int32_t speed = 0, type = 0;
    double attack = 0, shield = 0, hull = 0;
};

// A speed group with its unit counts.
struct SpeedGroup {
    std::int32_t speed = 0, count = 0, attackers = 0, defenders = 0;
};

// What one battle leaves behind.
struct Result {
    std::int32_t rounds = 0;
    std::int32_t outcome = 0;
    std::uint64_t shots = 0;
    std::vector<Unit> attackerUnits, defenderUnits;
    std::vector<SpeedGroup> speedGroups;
};

// How a destroyed unit leaves its list. KeepOrder: the units after it move up a place, as the
// combat rules say. LastTakesSlot: the engine's order, in which a group's units may stand in any
// order but those that fired in the round stand first: the last of the group's fired units takes
// the place of a fired unit and the group's last unit the place left free, or the group's last
// unit the place of one still to fire; a dome keeps its place, since the dome tests read the
// first two units. Either way every shot's target is drawn alike from the living units and the
// unit that fires next is one of its group's still to fire, so both fight battles of the same
// outcomes with the same chances; with the same draws, each fights its own battles.
enum class Removal { KeepOrder, LastTakesSlot };

// The battle in its plainest form: plain lists, every destroyed unit erased at once.
// Quadratic in the number of units; it exists to check the engine, not to be used by it.
template <class Draws>
Result simulate(const TechLevels& tech,
                const std::array<std::int32_t, kTypeCount + 1>& attackerCounts,
                const std::array<std::int32_t, kTypeCount + 1>& defenderCounts, Draws& draws,
                Removal removal = Removal::LastTakesSlot);

}  // namespace tavrel::literal
