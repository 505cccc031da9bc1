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

// A fault planted on purpose, for showing that a statistical test catches it: the units of one
// type on one side are hit (1 + extra) times as often as their share of the side's units says,
// whenever the uniform choice of a target is made. extra 0: no fault.
struct TargetBias {
    int side = 0, type = 0;
    double extra = 0;
};

// How the model fights: its bookkeeping, a fault if any, and the rounds at most (1 .. 10), as a
// simulator that fights fewer rounds would.
struct Options {
    Removal removal = Removal::LastTakesSlot;
    TargetBias bias;
    std::int32_t lastRound = 10;
};

// The battle in its plainest form: plain lists, every destroyed unit erased at once.
// Quadratic in the number of units; it exists to check the engine, not to be used by it.
template <class Draws>
Result simulate(const TechLevels& tech,
                const std::array<std::int32_t, kTypeCount + 1>& attackerCounts,
                const std::array<std::int32_t, kTypeCount + 1>& defenderCounts, Draws& draws,
                const Options& options = {});

}  // namespace tavrel::literal
