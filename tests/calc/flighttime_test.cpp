#include "calc/flighttime.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "tests/support/naming.h"

namespace tavrel::calc {
namespace {

using fixtures::ByName;

std::array<bool, kNamedTypeCount> tickedTypes(std::initializer_list<int> types) {
    std::array<bool, kNamedTypeCount> ticked{};
    for (int t : types)
        ticked[static_cast<std::size_t>(t - 1)] = true;
    return ticked;
}

// The default drive texts are the levels on which the speeds quoted below rest; rows that test a
// bad or negative level pass their own triple.
FlightInputs inputs(Triple distance, std::string percent, std::initializer_list<int> types,
                    Triple drive = {"12", "7", "8"}) {
    return {std::move(distance), std::move(percent), std::move(drive), tickedTypes(types)};
}

// One side's inputs and the flight-time texts they must give.
struct FlightCase {
    const char* name;
    FlightInputs in;
    Triple expected;
};

// Runs the computation on one row.
class FlightTime : public ::testing::TestWithParam<FlightCase> {};

TEST_P(FlightTime, GivesFieldTexts) {
    EXPECT_EQ(computeFlightTime(GetParam().in), GetParam().expected);
}

// Type 1 runs at 24000 with A = 7, type 8 at 4400 with B = 12, type 11 at 1 always.
INSTANTIATE_TEST_SUITE_P(
    Examples, FlightTime,
    ::testing::Values(
        FlightCase{
            "NothingTickedSamePlace", inputs({"0", "0", "0"}, "100", {}), {"00", "00", "11"}},
        FlightCase{"ShuttleSamePlace", inputs({"0", "0", "0"}, "100", {1}), {"00", "02", "50"}},
        FlightCase{"ShuttlePart3", inputs({"0", "0", "3"}, "100", {1}), {"00", "38", "06"}},
        FlightCase{"ShuttlePart1", inputs({"1", "0", "0"}, "100", {1}), {"02", "48", "34"}},
        FlightCase{"LowerPartsIgnored", inputs({"1", "499", "15"}, "100", {1}), {"02", "48", "34"}},
        FlightCase{"HalfSpeedPart2", inputs({"0", "10", "0"}, "50", {1}), {"02", "24", "03"}},
        FlightCase{"HoursNotFolded", inputs({"2", "0", "0"}, "100", {11}), {"614", "53", "24"}},
        FlightCase{"SlowerOfTwoTypes", inputs({"0", "0", "0"}, "100", {1, 8}), {"00", "06", "23"}},
        FlightCase{"NegativePartsCountAsMagnitude",
                   inputs({"0", "0", "-3"}, "100", {1}),
                   {"00", "38", "06"}},
        FlightCase{"HexadecimalAccepted", inputs({"$1", "0", "0"}, "$64", {1}), {"02", "48", "34"}},
        // Part-1 differences from 108 on leave 32 bits in the distance figure.
        FlightCase{"FigureBeyond32Bits", inputs({"108", "0", "0"}, "100", {1}), {"29", "10", "10"}},
        FlightCase{"LargestMagnitude",
                   inputs({"-2147483648", "0", "0"}, "100", {1}),
                   {"130058", "50", "09"}},
        FlightCase{
            "NegativePercentage", inputs({"1", "0", "0"}, "-100", {1}), {"-2", "-48", "-14"}}),
    ByName{});

// Inputs that must fail and the message.
struct FailureCase {
    const char* name;
    FlightInputs in;
    std::string message;
};

// Runs one failing row.
class FlightTimeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FlightTimeFailure, ThrowsMessage) {
    try {
        computeFlightTime(GetParam().in);
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FlightTimeFailure,
    ::testing::Values(
        FailureCase{"EmptyDistancePart", inputs({"0", "", "0"}, "100", {1}),
                    "'''' is not a valid integer value"},
        FailureCase{"LoneMinus", inputs({"0", "-", "0"}, "100", {1}),
                    "''-'' is not a valid integer value"},
        FailureCase{"EmptyPercentage", inputs({"0", "0", "0"}, "", {1}),
                    "'''' is not a valid integer value"},
        FailureCase{"BadDriveA", inputs({"0", "0", "0"}, "100", {1}, {"12", "7a", "8"}),
                    "''7a'' is not a valid integer value"},
        FailureCase{"BadDriveP", inputs({"0", "0", "0"}, "100", {1}, {"12", "7", " "}),
                    "'' '' is not a valid integer value"},
        FailureCase{"ZeroPercentage", inputs({"0", "0", "0"}, "0", {1}), kDivisionByZero},
        // Type 3 has a kind-1 drive: a level of -10 stops it, -20 sends it backwards.
        FailureCase{"ZeroSpeed", inputs({"0", "0", "0"}, "100", {3}, {"-10", "7", "8"}),
                    kDivisionByZero},
        FailureCase{"NegativeSpeed", inputs({"0", "0", "0"}, "100", {1, 3}, {"-20", "7", "8"}),
                    kInvalidOperation},
        FailureCase{"ZeroPercentageBeforeSpeed",
                    inputs({"0", "0", "0"}, "0", {3}, {"-20", "0", "0"}), kDivisionByZero}),
    ByName{});

// Each drive level reaches the units of its own kind: (kind x 0.1 x level + 1) x base speed.
TEST(UnitSpeed, EachLevelDrivesItsKind) {
    const DriveLevels levels{{1, 2, 3}};
    EXPECT_EQ(unitSpeed(8, levels), 2200);   // kind 1, base 2000
    EXPECT_EQ(unitSpeed(4, levels), 14000);  // kind 2, base 10000
    EXPECT_EQ(unitSpeed(6, levels), 19000);  // kind 3, base 10000
    EXPECT_EQ(unitSpeed(11, levels), 1);     // no drive
}

TEST(DistanceFigure, HighestNonZeroPartDecides) {
    // Absolute distance parts and their figure.
    struct Row {
        std::int64_t d1, d2, d3, figure;
    };
    // Part 1 counts 20000000 a unit, part 2 gives 2700000 + 95000 a unit, part 3 gives 1000000 +
    // 5000 a unit, and the same place is a flat 5000; 10 in part 2 makes 3650000. The counts 108,
    // 22577 and 429297 are the first whose figures no longer fit in 32 signed bits.
    constexpr std::array rows{
        Row{0, 0, 0, 5000},
        Row{0, 0, 3, 1015000},
        Row{0, 10, 0, 3650000},
        Row{0, 10, 99, 3650000},
        Row{1, 0, 0, 20000000},
        Row{1, 5, 7, 20000000},
        Row{108, 0, 0, 2160000000},
        Row{0, 22577, 0, 2147515000},
        Row{0, 0, 429297, 2147485000},
        Row{2147483648, 0, 0, 42949672960000000},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(distanceFigure(r.d1, r.d2, r.d3), r.figure) << r.d1 << ":" << r.d2 << ":" << r.d3;
    }
}

TEST(FlightSeconds, HalvesGoToEven) {
    // figure = slowest makes the root exactly 1, so 35000 / percent + 10 is the exact result.
    // A percentage and the seconds it gives.
    struct Row {
        std::int32_t percent;
        std::int64_t seconds;
    };
    // 10.5 going to 10 and 12.5 to 12 rule out rounding halves up, and 13.5 going to 14 rules out
    // cutting off the fraction.
    constexpr std::array rows{
        Row{70000, 10},   // 10.5
        Row{14000, 12},   // 12.5
        Row{10000, 14},   // 13.5
        Row{-70000, 10},  // 9.5
    };
    for (const Row& r : rows)
        EXPECT_EQ(flightSeconds(5000, 5000, r.percent), r.seconds) << r.percent;
}

TEST(FlightTimeTexts, PadsToTwoCharacters) {
    // A seconds count and its field texts.
    struct Row {
        std::int64_t seconds;
        Triple texts;
    };
    // Hours are not wrapped, and the padding counts the minus sign as a character: -5 seconds
    // gives "-5", not "-05". Parts that come out as zero carry no sign, as in -3600.
    const std::array rows{
        Row{0, {"00", "00", "00"}},
        Row{3661, {"01", "01", "01"}},
        Row{36000 + 600 + 10, {"10", "10", "10"}},
        Row{123 * 3600 + 59 * 60 + 59, {"123", "59", "59"}},
        Row{-5, {"00", "00", "-5"}},
        Row{-3600, {"-1", "00", "00"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(flightTimeTexts(r.seconds), r.texts) << r.seconds;
}

}  // namespace
}  // namespace tavrel::calc
