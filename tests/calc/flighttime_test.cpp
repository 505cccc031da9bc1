#include "calc/flighttime.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "tests/support/naming.h"
#include "textnum/textnum.h"

namespace tavrel::calc {
namespace {

using fixtures::ByName;

std::array<bool, kNamedTypeCount> tickedTypes(std::initializer_list<int> types) {
    std::array<bool, kNamedTypeCount> ticked{};
    for (int t : types)
        ticked[static_cast<std::size_t>(t - 1)] = true;
    return ticked;
}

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

// Runs the computation on one row and checks the stored drive levels too.
class FlightTime : public ::testing::TestWithParam<FlightCase> {};

TEST_P(FlightTime, GivesFieldTexts) {
    Technology tech;
    EXPECT_EQ(computeFlightTime(GetParam().in, tech), GetParam().expected);
    EXPECT_EQ(tech.drive1, strToInt(GetParam().in.drive[0]));
    EXPECT_EQ(tech.drive2, strToInt(GetParam().in.drive[1]));
    EXPECT_EQ(tech.drive3, strToInt(GetParam().in.drive[2]));
}

// Type 1 runs at 24000 with drive2 = 7, type 8 at 4400 with drive1 = 12, type 11 at 1 always.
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

// Inputs that must fail, the message, and the drive levels stored by then.
struct FailureCase {
    const char* name;
    FlightInputs in;
    std::string message;
    Technology storedAfter;  // starting from drive1 = drive2 = drive3 = -99
};

// Runs one failing row from drive levels of -99.
class FlightTimeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FlightTimeFailure, ThrowsMessageAndKeepsLevelsReadBefore) {
    Technology tech;
    tech.drive1 = tech.drive2 = tech.drive3 = -99;
    try {
        computeFlightTime(GetParam().in, tech);
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    EXPECT_EQ(tech.drive1, GetParam().storedAfter.drive1);
    EXPECT_EQ(tech.drive2, GetParam().storedAfter.drive2);
    EXPECT_EQ(tech.drive3, GetParam().storedAfter.drive3);
}

constexpr Technology untouched{0, 0, 0, -99, -99, -99};
constexpr Technology allStored{0, 0, 0, 12, 7, 8};

INSTANTIATE_TEST_SUITE_P(
    Failures, FlightTimeFailure,
    ::testing::Values(
        FailureCase{"EmptyDistancePart", inputs({"0", "", "0"}, "100", {1}),
                    "'''' is not a valid integer value", untouched},
        FailureCase{"LoneMinus", inputs({"0", "-", "0"}, "100", {1}),
                    "''-'' is not a valid integer value", untouched},
        FailureCase{"EmptyPercentage", inputs({"0", "0", "0"}, "", {1}),
                    "'''' is not a valid integer value", untouched},
        FailureCase{"BadDriveA",
                    inputs({"0", "0", "0"}, "100", {1}, {"12", "7a", "8"}),
                    "''7a'' is not a valid integer value",
                    {0, 0, 0, 12, -99, -99}},
        FailureCase{"BadDriveP",
                    inputs({"0", "0", "0"}, "100", {1}, {"12", "7", " "}),
                    "'' '' is not a valid integer value",
                    {0, 0, 0, 12, 7, -99}},
        FailureCase{"ZeroPercentage", inputs({"0", "0", "0"}, "0", {1}), kDivisionByZero,
                    allStored},
        // Type 3 has a kind-1 drive: drive1 = -10 stops it, drive1 = -20 sends it backwards.
        FailureCase{"ZeroSpeed",
                    inputs({"0", "0", "0"}, "100", {3}, {"-10", "7", "8"}),
                    kDivisionByZero,
                    {0, 0, 0, -10, 7, 8}},
        FailureCase{"NegativeSpeed",
                    inputs({"0", "0", "0"}, "100", {1, 3}, {"-20", "7", "8"}),
                    kInvalidOperation,
                    {0, 0, 0, -20, 7, 8}},
        FailureCase{"ZeroPercentageBeforeSpeed",
                    inputs({"0", "0", "0"}, "0", {3}, {"-20", "0", "0"}),
                    kDivisionByZero,
                    {0, 0, 0, -20, 0, 0}}),
    ByName{});

TEST(DistanceFigure, HighestNonZeroPartDecides) {
    // Absolute distance parts and their figure.
    struct Row {
        std::int64_t d1, d2, d3, figure;
    };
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
