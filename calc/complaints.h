#pragma once

// What keeps the calculator's inputs from being used, in the player's words, and the times that
// are shown while they cannot be.

#include <string>
#include <vector>

#include "calc/fields.h"
#include "calc/flighttime.h"

namespace tavrel::calc {

// The inputs of a side that the player types or ticks.
enum class Input { driveLevel, speed, start, distance, finish, unitTypes, arrival };

// One input that cannot be used, and why.
struct Complaint {
    Input input = Input::driveLevel;
    int part = 0;  // which of the input's three fields, 0 to 2; 0 for a speed or unit list
    std::string text;  // the field's caption and what is wrong: "АД: «7x» — не целое число"

    bool operator==(const Complaint&) const = default;
};

// The speed percentages that the game knows.
inline constexpr int kMinSpeedPercent = 1;
inline constexpr int kMaxSpeedPercent = 100;

// Everything on one side that its flight time depends on: the computation's own inputs and the
// coordinates that the distance is linked to.
struct SideInputs {
    FlightInputs flight;
    Triple start;
    Triple finish;
};

// Every input of the side that cannot be used, in the order of the side's fields: drive levels,
// speed, start, distance, finish, unit types. The drive levels must be whole numbers of at least
// 0, the speed a whole number from 1 to 100, every distance part a 32-bit whole number and every
// coordinate part a whole number of any size, and at least one unit type must be ticked.
std::vector<Complaint> sideComplaints(const SideInputs& in);

// Complaints about the enemy's arrival, a time of day: hours from 0 to 23, minutes and seconds from
// 0 to 59.
std::vector<Complaint> arrivalComplaints(const Triple& arrival);

// One side's flight time: the field texts of computeFlightTime when nothing is complained about,
// kNoTimes otherwise. Valid inputs never fail: a speed of at least 1 % and drive levels of at
// least 0 give every unit type a speed of at least 1.
struct FlightOutcome {
    Triple texts;
    std::vector<Complaint> complaints;
};
FlightOutcome sideFlightTime(const SideInputs& in);

}  // namespace tavrel::calc
