#include "calc/times.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "textnum/textnum.h"

namespace tavrel::calc {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b) {
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

Triple plainTexts(const TimeOfDay& t) {
    return {std::to_string(t.hour), std::to_string(t.minute), std::to_string(t.second)};
}

}  // namespace

LocalTime systemLocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(ms.count())};
}

double encodeDateTime(int year, int month, int day, int hour, int minute, int second,
                      int millisecond) {
    const std::int64_t days = daysFromCivil(year, month, day) + kUnixEpochDay;
    const std::int64_t ms =
        ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<double>(days) + static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

double encodeDateTime(const LocalTime& t) {
    return encodeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

std::int64_t toUnixSeconds(double dateTime) {
    return roundHalfEven((static_cast<Extended>(dateTime) - kUnixEpochDay) * kSecondsPerDay);
}

double fromUnixSeconds(std::int64_t seconds) {
    return static_cast<double>(seconds) / static_cast<double>(kSecondsPerDay) + kUnixEpochDay;
}

TimeOfDay timeOfDay(double dateTime) {
    // Rounding to the millisecond first absorbs the binary error of n / 86400.
    const std::int64_t ms = roundHalfEven(static_cast<Extended>(dateTime) * kMsPerDay);
    const std::int64_t secondOfDay = floorMod(ms, kMsPerDay) / 1000;
    return {static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
            static_cast<int>(secondOfDay % 60)};
}

TimeOfDay timeOfDayOfSeconds(std::int64_t seconds) {
    // Local midnights fall on whole days of the count, as there is no time zone anywhere.
    const std::int64_t secondOfDay = floorMod(seconds, kSecondsPerDay);
    return {static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
            static_cast<int>(secondOfDay % 60)};
}

std::optional<TimeOfDay> readTimeOfDay(const Triple& texts) {
    const auto h = tryStrToInt(texts[0]);
    const auto m = tryStrToInt(texts[1]);
    const auto s = tryStrToInt(texts[2]);
    if (!h || !m || !s)
        return std::nullopt;
    if (*h < 0 || *h > 23 || *m < 0 || *m > 59 || *s < 0 || *s > 59)
        return std::nullopt;
    return TimeOfDay{*h, *m, *s};
}

namespace {

// Departure and return texts from an arrival of today and a flight time; nothing when one of
// their fields is not valid.
std::optional<std::pair<Triple, Triple>> departureAndReturn(const Triple& arrivalTexts,
                                                            const Triple& flightTexts,
                                                            const LocalTime& now) {
    // Arrival as a time of today.
    const std::optional<TimeOfDay> arrival = readTimeOfDay(arrivalTexts);
    if (!arrival)
        return std::nullopt;

    // Flight seconds; the leading zeros of the flight-time fields read as decimal.
    const auto fh = tryStrToInt(flightTexts[0]);
    const auto fm = tryStrToInt(flightTexts[1]);
    const auto fs = tryStrToInt(flightTexts[2]);
    if (!fh || !fm || !fs)
        return std::nullopt;
    const std::int64_t flight = std::int64_t{*fh} * 3600 + std::int64_t{*fm} * 60 + *fs;

    // Arrival in seconds.
    const std::int64_t a = toUnixSeconds(encodeDateTime(now.year, now.month, now.day, arrival->hour,
                                                        arrival->minute, arrival->second, 0));

    // Departure and return show only their time of day, taken from whole seconds: a flight
    // of the fields' full width is still exact to the second there.
    return std::pair{plainTexts(timeOfDayOfSeconds(a - flight)),
                     plainTexts(timeOfDayOfSeconds(a + flight))};
}

}  // namespace

bool calcAllTimes(int mode, TimeFields& fields, const LocalTime& now) {
    const bool enemy = mode == 1;
    auto times = enemy ? departureAndReturn(fields.arrival1, fields.flight1, now)
                       : departureAndReturn(fields.arrival2, fields.flight2, now);
    Triple& departureOut = enemy ? fields.departure1 : fields.departure2;
    Triple& returnOut = enemy ? fields.return1 : fields.return2;
    // Times from inputs that cannot be used would be old or made up: they show as unknown.
    if (times) {
        departureOut = std::move(times->first);
        returnOut = std::move(times->second);
    } else {
        departureOut = kNoTimes;
        returnOut = kNoTimes;
    }

    // The enemy is back home when the own counter-attack must arrive. The own departure is
    // worked out from that arrival at once: left as it was, it would send the player off at a
    // time that no longer matches the arrival on screen. Should the own side not compute, its
    // times show as unknown and the enemy's results still stand.
    if (enemy) {
        fields.arrival2 = fields.return1;
        calcAllTimes(2, fields, now);
    }
    return times.has_value();
}

std::string countdownText(std::string_view title, const Triple& target, const LocalTime& now) {
    // Target as a time of today.
    const std::optional<TimeOfDay> t = readTimeOfDay(target);
    if (!t)
        return std::string(title) + kNoTime;
    const double targetValue =
        encodeDateTime(now.year, now.month, now.day, t->hour, t->minute, t->second, 0);

    // Seconds left, wrapping a passed time to tomorrow.
    std::int64_t left = toUnixSeconds(targetValue) - toUnixSeconds(encodeDateTime(now));
    if (left < 0)
        left += kSecondsPerDay;

    // HH:MM:SS with two digits each.
    const std::int64_t h = left / 3600;
    const std::int64_t m = left % 3600 / 60;
    const std::int64_t s = left % 60;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(h),
                  static_cast<long long>(m), static_cast<long long>(s));
    return std::string(title) + buffer;
}

}  // namespace tavrel::calc
