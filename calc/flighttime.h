#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "calc/fields.h"
#include "engine/catalogue.h"

namespace tavrel::calc {

// A floating-point fault of the flight-time formula; what() is the message shown to the player.
class FloatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kInvalidOperation = "Invalid floating point operation";

// The slowest speed of a fleet with no unit type ticked.
inline constexpr std::int32_t kNoUnitSpeed = 1000000000;

// Distance figure from the absolute distance parts; only the highest non-zero part counts. It is
// 64 bits wide because 20000000 x part 1 leaves 32 bits from a part-1 difference of 108 on, and
// the player's coordinates should still give the right time there.
std::int64_t distanceFigure(std::int64_t d1, std::int64_t d2, std::int64_t d3);

// Flight seconds T = (35000 / percent) x sqrt(figure / slowest) + 10, ties to even. A percentage
// or slowest speed of 0 throws FloatError(kDivisionByZero); a negative slowest speed throws
// FloatError(kInvalidOperation). A negative percentage gives a negative time.
std::int64_t flightSeconds(std::int64_t figure, std::int32_t slowest, std::int32_t percent);

// Hours, minutes and seconds of a seconds count, each truncated toward zero; hours do not fold
// into days.
struct Hms {
    std::int64_t h = 0;
    std::int64_t m = 0;
    std::int64_t s = 0;
};
Hms splitSeconds(std::int64_t seconds);

// Decimal texts of the split, each padded with one "0" in front to at least two characters.
Triple flightTimeTexts(std::int64_t seconds);

// The calculator's own drive levels of one side, by drive kind 1, 2, 3 (the fields "БД", "АД",
// "ППД"). They are the calculator's alone: a battle's technology never sees them.
struct DriveLevels {
    std::array<std::int32_t, 3> byKind{};
};

// Speed of a unit type with these drive levels.
std::int32_t unitSpeed(int type, const DriveLevels& levels);

// Everything one side's flight-time computation reads, as the texts and marks of its controls.
struct FlightInputs {
    Triple distance;                             // parts 1, 2, 3
    std::string percent;                         // the speed percentage
    Triple drive;                                // drive levels of kinds 1, 2, 3
    std::array<bool, kNamedTypeCount> ticked{};  // item i stands for unit type i + 1
};

// One side's flight time as field texts. Conversions run in reading order (distance parts,
// percentage, drive levels). Throws ConversionError or FloatError.
Triple computeFlightTime(const FlightInputs& in);

}  // namespace tavrel::calc
