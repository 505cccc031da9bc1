#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "calc/fields.h"

namespace tavrel::calc {

// One reading of the local wall clock, to the millisecond; there is no time zone anywhere.
struct LocalTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Reads the local wall clock; injected so that tests can stop time where they need it.
using LocalClock = std::function<LocalTime()>;

// The machine's local wall clock, for the running program.
LocalTime systemLocalTime();

// The day number of 1970-01-01 in date-time values.
inline constexpr int kUnixEpochDay = 25569;

// Date-time value: days since 1899-12-30 00:00 of the local clock, the fraction being the time
// of day.
double encodeDateTime(int year, int month, int day, int hour, int minute, int second,
                      int millisecond);
double encodeDateTime(const LocalTime& t);

// Whole seconds since 1970-01-01 00:00 of the same clock, halves to even, so a clock reading with
// milliseconds goes to the nearest second. Wider than 32 bits: identical before 2038-01-19 and
// still right after it.
std::int64_t toUnixSeconds(double dateTime);
double fromUnixSeconds(std::int64_t seconds);

// Hour, minute and second of a date-time value's time of day.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};
TimeOfDay timeOfDay(double dateTime);

// Time of day of a seconds count, taken in whole seconds modulo a day. A date-time value loses
// its milliseconds from about 2^42 s away from its epoch, which the calculator's slowest flights
// reach; whole seconds stay exact for every count.
TimeOfDay timeOfDayOfSeconds(std::int64_t seconds);

// Reads three field texts as a time of day; nothing when one is not an integer or the time is
// not valid (hour 0..23, minute and second 0..59).
std::optional<TimeOfDay> readTimeOfDay(const Triple& texts);

// The field texts that the departure and return computation reads and writes.
struct TimeFields {
    Triple flight1;     // enemy flight time
    Triple arrival1;    // enemy arrival at the target, typed by the player
    Triple departure1;  // written
    Triple return1;     // written
    Triple flight2;     // own flight time
    Triple arrival2;    // own arrival: a copy of the enemy's return
    Triple departure2;  // written
    Triple return2;     // written, though nobody sees it

    bool operator==(const TimeFields&) const = default;
};

// Departure and return of one side from its arrival (a time of today) and flight time; mode 1
// is the enemy, copies the enemy's return into the own arrival and then computes the own side
// from it, any other mode the own side alone. When a field of the side is not valid, its
// departure and return read kNoTime (and so does everything the enemy's return feeds) and the
// result is false.
bool calcAllTimes(int mode, TimeFields& fields, const LocalTime& now);

inline constexpr std::string_view kArrivalTitle = "До прилёта:\r\n";
inline constexpr std::string_view kDepartureTitle = "До вылёта:\r\n";

// Title followed by HH:MM:SS left until the target time of day; a time that has passed today
// counts down to the same time tomorrow. Title and kNoTime when the target fields are not a
// valid time.
std::string countdownText(std::string_view title, const Triple& target, const LocalTime& now);

}  // namespace tavrel::calc
