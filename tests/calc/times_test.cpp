/*
 * Checks clock arithmetic from the bottom up: calendar times to date-time values, those to Unix
 * seconds and back, and second counts to times of day. On top of that it checks the departure and
 * return times worked out from an arrival and a flight time, and the countdown text to a target
 * time. The larger checks are tables of rows, each pairing an input with the full result, so a
 * field written by mistake fails as surely as a wrong one. Clock readings are passed in as
 * arguments, which keeps the expected values fixed whenever the tests run. Times of day wrap at 24
 * hours throughout, in both directions.
 */
#include "calc/times.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "tests/support/naming.h"

namespace tavrel::calc {

// Shows the fields of a failed comparison as texts rather than bytes.
void PrintTo(const TimeFields& f, std::ostream* os) {
    // GoogleTest finds PrintTo by argument-dependent lookup, which would not search the unnamed
    // namespace below for a type declared outside it. That is why this overload stands before that
    // namespace opens.
    const auto put = [os](const char* name, const Triple& t) {
        *os << name << ' ' << t[0] << ':' << t[1] << ':' << t[2] << "; ";
    };
    put("flight1", f.flight1);
    put("arrival1", f.arrival1);
    put("departure1", f.departure1);
    put("return1", f.return1);
    put("flight2", f.flight2);
    put("arrival2", f.arrival2);
    put("departure2", f.departure2);
    put("return2", f.return2);
}

namespace {

using fixtures::ByName;

// Fixes the date so that rows differ only in their time of day. Tests that need another date spell
// out all seven fields instead.
LocalTime at(int hour, int minute, int second, int millisecond = 0) {
    return {2026, 12, 20, hour, minute, second, millisecond};
}

// Whole days land in the integer part and the time of day in the fraction: 1900-01-01 is two days
// after 1899-12-30, and 06:00 is a quarter of a day, hence 2.25.
TEST(DateTime, EncodesDaysSince18991230) {
    // A clock reading and its date-time value.
    struct Row {
        LocalTime t;
        double value;
    };
    // The times are midnight or multiples of six hours, so each expected fraction is a quarter,
    // which a double holds exactly. The 2024-02-29 row covers a leap day.
    const std::array rows{
        Row{{1899, 12, 30, 0, 0, 0, 0}, 0.0},      Row{{1900, 1, 1, 6, 0, 0, 0}, 2.25},
        Row{{1970, 1, 1, 0, 0, 0, 0}, 25569.0},    Row{{2000, 1, 1, 12, 0, 0, 0}, 36526.5},
        Row{{2024, 2, 29, 18, 0, 0, 0}, 45351.75}, Row{{2026, 12, 20, 0, 0, 0, 0}, 46376.0},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(encodeDateTime(r.t), r.value) << r.value;
}

TEST(DateTime, UnixSecondsRoundHalvesToEven) {
    // A date-time value and its seconds count.
    struct Row {
        double value;
        std::int64_t seconds;
    };
    // Day 25569 is 1970-01-01, so it counts as zero and the day before as -86400. One 256th of a
    // day is exactly 337.5 s, a true tie without representation error. The two ties go opposite
    // ways, 337.5 up to 338 and 1012.5 down to 1012, so neither truncation nor rounding halves up
    // could pass both rows.
    const std::array rows{
        Row{25569.0, 0},
        Row{25570.5, 129600},
        Row{25568.0, -86400},
        Row{25569.0 + 1.0 / 256, 338},   // 337.5
        Row{25569.0 + 3.0 / 256, 1012},  // 1012.5
        Row{encodeDateTime(at(11, 59, 59, 600)), toUnixSeconds(encodeDateTime(at(12, 0, 0)))},
        Row{encodeDateTime(at(11, 59, 59, 400)), toUnixSeconds(encodeDateTime(at(11, 59, 59)))},
        // Past the 32-bit range the count keeps going instead of wrapping.
        Row{encodeDateTime({2038, 1, 19, 3, 14, 8, 0}), 2147483648},
    };
    for (const Row& r : rows)
        EXPECT_EQ(toUnixSeconds(r.value), r.seconds) << r.value;
}

// Takes the path through the date-time value, which is a fraction of a day and seldom exact. A
// result cut off instead of rounded could therefore come out one second low.
TEST(DateTime, TimeOfDayOfSecondsCount) {
    // A seconds count and its time of day.
    struct Row {
        std::int64_t seconds;
        int hour, minute, second;
    };
    // A negative count must still give a time from 0:00:00 to 23:59:59, so -1 is the last second
    // of the previous day. 1797811200 is 20808 whole days, which leaves just the 14:48:34 added to
    // it.
    constexpr std::array rows{
        Row{0, 0, 0, 0},
        Row{-1, 23, 59, 59},
        Row{86399, 23, 59, 59},
        Row{86400 + 3 * 3600 + 4 * 60 + 5, 3, 4, 5},
        Row{1797811200 + 14 * 3600 + 48 * 60 + 34, 14, 48, 34},
        Row{2147483648, 3, 14, 8},
    };
    for (const Row& r : rows) {
        const TimeOfDay t = timeOfDay(fromUnixSeconds(r.seconds));
        EXPECT_EQ(t.hour, r.hour) << r.seconds;
        EXPECT_EQ(t.minute, r.minute) << r.seconds;
        EXPECT_EQ(t.second, r.second) << r.seconds;
        // The round trip must give back the very same count, including -1 and 2147483648, the
        // first count past the signed 32-bit range.
        EXPECT_EQ(toUnixSeconds(fromUnixSeconds(r.seconds)), r.seconds);
    }
}

// Here the count goes to timeOfDayOfSeconds directly. At 2^42 days neighbouring doubles lie 2^-10
// of a day apart, about 84 s, so a route through a date-time value could not tell the single
// second in that row.
TEST(DateTime, TimeOfDayOfSecondsCountIsExact) {
    // A seconds count far beyond what a date-time value holds to the second, and its time of day.
    struct Row {
        std::int64_t seconds;
        int hour, minute, second;
    };
    constexpr std::int64_t kDay = 86400;
    // Negative counts mirror the positive ones around midnight: 18:55:09 before midnight is
    // 5:04:51. The minimum has no positive counterpart in 64 bits, so code that negated the count
    // first would overflow on that row.
    constexpr std::array rows{
        // The calculator's slowest flight, 7253506004109 s, is 83952615 days and 18:55:09.
        Row{83952615 * kDay + 18 * 3600 + 55 * 60 + 9, 18, 55, 9},
        Row{-(83952615 * kDay + 18 * 3600 + 55 * 60 + 9), 5, 4, 51},
        Row{(std::int64_t{1} << 42) * kDay + 1, 0, 0, 1},
        Row{-(std::int64_t{1} << 42) * kDay - 1, 23, 59, 59},
        // 2^63 is 106751991167300 days and 15:30:08.
        Row{std::numeric_limits<std::int64_t>::max(), 15, 30, 7},
        Row{std::numeric_limits<std::int64_t>::min(), 8, 29, 52},
    };
    for (const Row& r : rows) {
        const TimeOfDay t = timeOfDayOfSeconds(r.seconds);
        EXPECT_EQ(t.hour, r.hour) << r.seconds;
        EXPECT_EQ(t.minute, r.minute) << r.seconds;
        EXPECT_EQ(t.second, r.second) << r.seconds;
    }
}

// Wherever the date-time value still holds whole seconds, the exact time of day is the one it
// gave, so ordinary departures and returns read as before.
TEST(DateTime, TimeOfDayOfSecondsAgreesWithDateTimeValueForOrdinaryCounts) {
    // Compares both routes for one count. The last sweep below steps by 999983, which shares no
    // factor with 86400, so its roughly 137000 samples fall on every second of the day at least
    // once.
    const auto same = [](std::int64_t n) {
        const TimeOfDay exact = timeOfDayOfSeconds(n);
        const TimeOfDay viaValue = timeOfDay(fromUnixSeconds(n));
        return exact.hour == viaValue.hour && exact.minute == viaValue.minute &&
               exact.second == viaValue.second;
    };
    // Every second of the days around 1970 and around today's counts.
    for (const std::int64_t base : {std::int64_t{-86400}, std::int64_t{1797811200 - 86400}}) {
        // Two days from each base: the first range runs from -86400 to 86399 and so crosses zero.
        // ASSERT stops at the first mismatch, where EXPECT could report one for each of many
        // thousand counts.
        for (std::int64_t n = base; n < base + 2 * 86400; ++n)
            ASSERT_TRUE(same(n)) << n;
    }
    // Flights of up to some thousand years either side of today, in uneven steps.
    for (std::int64_t n = -(std::int64_t{1} << 36); n < (std::int64_t{1} << 36); n += 999983)
        ASSERT_TRUE(same(1797811200 + n)) << n;
}

// Fields before and after one departure and return computation.
struct TimesCase {
    const char* name;
    // 1 works out the enemy's row from flight1 and arrival1, copies its return into arrival2 and
    // then works out the own row from that. 2 works out the own row alone and leaves the enemy's
    // fields untouched.
    int mode;
    TimeFields before;
    // Covers all eight fields, including the inputs, which must come back exactly as typed.
    TimeFields after;
};

// The parameter's type lives in the unnamed namespace, so lookup does find this overload here.
void PrintTo(const TimesCase& c, std::ostream* os) {
    *os << c.name;
}

// Fields other than those named stay at "x" so that a stray write shows.
TimeFields fields(Triple flight1, Triple arrival1, Triple flight2, Triple arrival2) {
    // "x" is also no number, so a side left at it has no valid flight time. That is how rows built
    // with kX reach the unknown own times.
    const Triple x{"x", "x", "x"};
    // The order is flight, arrival, departure, return for one side and then the other; the two "x"
    // pairs are the results still to be written.
    return {flight1, arrival1, x, x, flight2, arrival2, x, x};
}

// Computes one row with the clock at 10:30 of 2026-12-20.
class CalcAllTimes : public ::testing::TestWithParam<TimesCase> {};

// A true result speaks for the side the mode names: the first row expects true although its own
// times end up unknown.
TEST_P(CalcAllTimes, WritesDepartureAndReturn) {
    // The parameter is const and calcAllTimes writes its results into the fields it reads, so the
    // test works on a copy.
    TimeFields f = GetParam().before;
    // The 999 ms must leave no trace: 12:00:00 less 2:48:34 is 9:11:26 to the second, with nothing
    // rounded up.
    EXPECT_TRUE(calcAllTimes(GetParam().mode, f, at(10, 30, 0, 999)));
    EXPECT_EQ(f, GetParam().after);
}

const Triple kX{"x", "x", "x"};

// Departure is arrival less flight time and return is arrival plus it, both wrapped to a day and
// written without leading zeros. In EnemyMovesOwnDeparture, 14:23:15 plus 1:00:00 gives the own
// arrival 15:23:15, and less 2:48:34 the own departure 12:34:41. A negative flight swaps the
// directions, so departure falls after arrival. In the last row "$10" counts as hexadecimal, 16
// seconds: 8:07:16 less 0:09:09 is 7:58:07.
INSTANTIATE_TEST_SUITE_P(
    Examples, CalcAllTimes,
    // The own flight field is not valid in the enemy's rows, so the own times show as unknown.
    ::testing::Values(TimesCase{"EnemyCopiesReturnToOwnArrival",
                                1,
                                fields({"02", "48", "34"}, {"12", "0", "0"}, kX, kX),
                                {{"02", "48", "34"},
                                 {"12", "0", "0"},
                                 {"9", "11", "26"},
                                 {"14", "48", "34"},
                                 kX,
                                 {"14", "48", "34"},
                                 kNoTimes,
                                 kNoTimes}},
                      // An own departure left from an earlier arrival is worked out anew.
                      TimesCase{"EnemyMovesOwnDeparture",
                                1,
                                {{"01", "00", "00"},
                                 {"14", "23", "15"},
                                 kX,
                                 kX,
                                 {"02", "48", "34"},
                                 {"14", "48", "34"},
                                 {"12", "0", "0"},
                                 {"17", "37", "8"}},
                                {{"01", "00", "00"},
                                 {"14", "23", "15"},
                                 {"13", "23", "15"},
                                 {"15", "23", "15"},
                                 {"02", "48", "34"},
                                 {"15", "23", "15"},
                                 {"12", "34", "41"},
                                 {"18", "11", "49"}}},
                      TimesCase{"Own",
                                2,
                                fields(kX, kX, {"00", "02", "50"}, {"14", "48", "34"}),
                                {kX,
                                 kX,
                                 kX,
                                 kX,
                                 {"00", "02", "50"},
                                 {"14", "48", "34"},
                                 {"14", "45", "44"},
                                 {"14", "51", "24"}}},
                      TimesCase{"DepartureYesterday",
                                1,
                                fields({"02", "00", "00"}, {"1", "0", "0"}, kX, kX),
                                {{"02", "00", "00"},
                                 {"1", "0", "0"},
                                 {"23", "0", "0"},
                                 {"3", "0", "0"},
                                 kX,
                                 {"3", "0", "0"},
                                 kNoTimes,
                                 kNoTimes}},
                      TimesCase{"FlightOfMoreThanADay",
                                1,
                                fields({"30", "00", "00"}, {"12", "0", "0"}, kX, kX),
                                {{"30", "00", "00"},
                                 {"12", "0", "0"},
                                 {"6", "0", "0"},
                                 {"18", "0", "0"},
                                 kX,
                                 {"18", "0", "0"},
                                 kNoTimes,
                                 kNoTimes}},
                      TimesCase{"ReturnTomorrow",
                                1,
                                fields({"00", "00", "05"}, {"23", "59", "58"}, kX, kX),
                                {{"00", "00", "05"},
                                 {"23", "59", "58"},
                                 {"23", "59", "53"},
                                 {"0", "0", "3"},
                                 kX,
                                 {"0", "0", "3"},
                                 kNoTimes,
                                 kNoTimes}},
                      TimesCase{"NegativeFlightTime",
                                1,
                                fields({"-2", "-48", "-14"}, {"12", "0", "0"}, kX, kX),
                                {{"-2", "-48", "-14"},
                                 {"12", "0", "0"},
                                 {"14", "48", "14"},
                                 {"9", "11", "46"},
                                 kX,
                                 {"9", "11", "46"},
                                 kNoTimes,
                                 kNoTimes}},
                      // The slowest flight the calculator computes, 7253506004109 s.
                      TimesCase{"HugeFlightExactToTheSecond",
                                1,
                                fields({"2014862778", "55", "09"}, {"20", "21", "9"}, kX, kX),
                                {{"2014862778", "55", "09"},
                                 {"20", "21", "9"},
                                 {"1", "26", "0"},
                                 {"15", "16", "18"},
                                 kX,
                                 {"15", "16", "18"},
                                 kNoTimes,
                                 kNoTimes}},
                      // 2147483647 h is 7 h past whole days, so the flight is 7:59:59 a day.
                      TimesCase{"LargestFlightFields",
                                2,
                                fields(kX, kX, {"2147483647", "59", "59"}, {"12", "0", "0"}),
                                {kX,
                                 kX,
                                 kX,
                                 kX,
                                 {"2147483647", "59", "59"},
                                 {"12", "0", "0"},
                                 {"4", "0", "1"},
                                 {"19", "59", "59"}}},
                      // -2147483648 h is 16 h past whole days the other way.
                      TimesCase{"MostNegativeFlightFields",
                                2,
                                fields(kX, kX, {"-2147483648", "0", "0"}, {"12", "0", "0"}),
                                {kX,
                                 kX,
                                 kX,
                                 kX,
                                 {"-2147483648", "0", "0"},
                                 {"12", "0", "0"},
                                 {"20", "0", "0"},
                                 {"4", "0", "0"}}},
                      TimesCase{"LeadingZerosAndBlanksAccepted",
                                2,
                                fields(kX, kX, {"00", "09", "09"}, {" 08", "07", "$10"}),
                                {kX,
                                 kX,
                                 kX,
                                 kX,
                                 {"00", "09", "09"},
                                 {" 08", "07", "$10"},
                                 {"7", "58", "7"},
                                 {"8", "16", "25"}}}),
    ByName{});

// An arrival and flight time of which one field is not valid.
struct RefusedCase {
    const char* name;
    // Arrival comes first here, while fields() and TimeFields take the flight time first; the test
    // below puts them in order.
    Triple arrival;
    Triple flight;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs one refused row in both modes.
class CalcAllTimesRefused : public ::testing::TestWithParam<RefusedCase> {};

// An enemy row that fails leaves no own departure either, however valid the own fields are: the
// own arrival it would come from is unknown.
TEST(CalcAllTimesRefusedEnemy, ShowsNoOwnTimes) {
    // Hour 24 is the one invalid field. The own flight and arrival would give good times by
    // themselves, so stale values left in place would show.
    TimeFields f{
        {"01", "00", "00"}, {"24", "0", "0"}, kX, kX, {"02", "48", "34"}, {"14", "48", "34"},
        {"12", "0", "0"},   {"17", "37", "8"}};
    EXPECT_FALSE(calcAllTimes(1, f, at(10, 0, 0)));
    // arrival2 is lost as well, because in mode 1 it is a result and not an input.
    const TimeFields after{{"01", "00", "00"}, {"24", "0", "0"}, kNoTimes, kNoTimes,
                           {"02", "48", "34"}, kNoTimes,         kNoTimes, kNoTimes};
    EXPECT_EQ(f, after);
}

// The side's departure and return show as unknown; the fields read stay as they were.
TEST_P(CalcAllTimesRefused, ShowsNoTimes) {
    const Triple& flight = GetParam().flight;
    const Triple& arrival = GetParam().arrival;
    TimeFields enemy = fields(flight, arrival, kX, kX);
    EXPECT_FALSE(calcAllTimes(1, enemy, at(10, 0, 0)));
    // The parentheses around TimeFields keep the commas inside its braces from splitting the
    // macro's arguments.
    EXPECT_EQ(enemy,
              (TimeFields{flight, arrival, kNoTimes, kNoTimes, kX, kNoTimes, kNoTimes, kNoTimes}));
    // The same values now sit on the own side. Its arrival is an input in mode 2 and so survives
    // the failure, and the enemy's fields stay at "x".
    TimeFields own = fields(kX, kX, flight, arrival);
    EXPECT_FALSE(calcAllTimes(2, own, at(10, 0, 0)));
    EXPECT_EQ(own, (TimeFields{kX, kX, kX, kX, flight, arrival, kNoTimes, kNoTimes}));
}

// An arrival must be a real time of day: hours up to 23, minutes and seconds up to 59, none
// negative. Flight times have no such bounds, since 30 hours and -2 hours pass in the rows above,
// so the flight rows here fail through an empty field and a trailing letter.
INSTANTIATE_TEST_SUITE_P(
    Failures, CalcAllTimesRefused,
    ::testing::Values(RefusedCase{"Hour24", {"24", "0", "0"}, {"01", "00", "00"}},
                      RefusedCase{"Minute60", {"12", "60", "0"}, {"01", "00", "00"}},
                      RefusedCase{"Second60", {"12", "0", "60"}, {"01", "00", "00"}},
                      RefusedCase{"NegativeHour", {"-1", "0", "0"}, {"01", "00", "00"}},
                      RefusedCase{"EmptyArrival", {"12", "", "0"}, {"01", "00", "00"}},
                      RefusedCase{"EmptyFlight", {"12", "0", "0"}, {"01", "", "00"}},
                      RefusedCase{"FlightNotANumber", {"12", "0", "0"}, {"01", "00", "5s"}}),
    ByName{});

// A clock reading, a target time and the countdown it must show.
struct CountdownCase {
    const char* name;
    LocalTime now;
    Triple target;
    // Only the line below the title; the test puts the title and line break in front.
    std::string shown;
};

// Runs one countdown row with the arrival title.
class Countdown : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(Countdown, ShowsTimeLeft) {
    // The expected title is written out rather than taken from the constant, so a changed title
    // fails too. Strings compare byte by byte, which means the Cyrillic text here must have the
    // same encoding as the title.
    EXPECT_EQ(countdownText(kArrivalTitle, GetParam().target, GetParam().now),
              "До прилёта:\r\n" + GetParam().shown);
}

// The clock is rounded to a whole second before the subtraction, and the difference wraps to a
// day. So 11:59:59.600 counts as 12:00:00 and leaves nothing, while 12:00:00.600 counts as
// 12:00:01 and leaves 23:59:59 until tomorrow's target. At 23:59:59.700 the rounding itself
// crosses midnight and must give zero, not a full day.
INSTANTIATE_TEST_SUITE_P(
    Examples, Countdown,
    ::testing::Values(
        CountdownCase{"RoundsUpToTarget", at(11, 59, 59, 600), {"12", "0", "0"}, "00:00:00"},
        CountdownCase{"JustPassedWrapsToTomorrow", at(12, 0, 0, 600), {"12", "0", "0"}, "23:59:59"},
        CountdownCase{"RoundsDownBeforeHalf", at(11, 59, 59, 400), {"12", "0", "0"}, "00:00:01"},
        CountdownCase{"TwoDigitsEach", at(9, 54, 51), {"12", "0", "0"}, "02:05:09"},
        CountdownCase{"NineSecondsLeft", at(11, 59, 51), {"12", "0", "0"}, "00:00:09"},
        CountdownCase{"MidnightDefaults", at(0, 0, 1), {"0", "0", "0"}, "23:59:59"},
        CountdownCase{"ClockRoundsIntoTomorrow", at(23, 59, 59, 700), {"0", "0", "0"}, "00:00:00"},
        CountdownCase{"LeadingZerosInFields", at(8, 0, 0), {"09", "05", "00"}, "01:05:00"}),
    ByName{});

// The title is the caller's choice and has no part in the arithmetic: 14:00:00 to 14:45:44 leaves
// 45 minutes 44 seconds.
TEST(CountdownText, DepartureTitle) {
    EXPECT_EQ(countdownText(kDepartureTitle, {"14", "45", "44"}, at(14, 0, 0)),
              "До вылёта:\r\n00:45:44");
}

TEST(CountdownText, NoTimeForInvalidTarget) {
    // Targets keep to the same limits as arrivals. Each row breaks one field, by range, by sign,
    // by being empty or by not being a number.
    const std::array<Triple, 6> targets{{{"24", "0", "0"},
                                         {"12", "60", "0"},
                                         {"12", "0", "60"},
                                         {"", "0", "0"},
                                         {"1", "-", "0"},
                                         {"1", "0", "-1"}}};
    for (const Triple& t : targets) {
        // An invalid target keeps the title and line break and shows a dash for the time, so the
        // text still has two lines.
        EXPECT_EQ(countdownText(kArrivalTitle, t, at(10, 0, 0)), "До прилёта:\r\n—")
            << t[0] << ":" << t[1] << ":" << t[2];
    }
}

}  // namespace
}  // namespace tavrel::calc
