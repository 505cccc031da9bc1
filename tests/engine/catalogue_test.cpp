/*
 * Pins the catalogue's tables and technology formulas to numbers written out by hand. The speed
 * cases run one by one through a parameterised suite, while the hull, attack and shield checks set
 * levels on a Technology and call the functions directly. The rapid-fire test builds a second
 * dense table from a sparse list keyed by unit code and compares the two cell by cell. The last
 * test holds relations between rows and a few single values. The tests share no changing state, so
 * their order does not matter.
 */
#include "engine/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/support/levels.h"

namespace tavrel {
namespace {

using fixtures::driveLevels;

struct SpeedCase {
    int type;
    Technology tech;
    std::int32_t speed;
};

// The fixture holds nothing of its own; it exists so that a failing case is reported by itself and
// the others still run.
class UnitSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(UnitSpeed, MatchesDriveRules) {
    EXPECT_EQ(unitSpeed(GetParam().type, GetParam().tech), GetParam().speed);
}

// The levels are drive1, drive2 and drive3 in that order. Type 1 changes drive at drive2 = 5,
// where 10000 x (1 + 0.2 x 5) gives 20000; with drive1 and drive2 at 4 its base drive gives 5000 x
// (1 + 0.1 x 4) = 7000. Type 9 gains 10 % a level on 100000000, so level 40 lands exactly on the
// 500000000 of types 16 and 21. Levels of 99 leave type 11 at 1, and level -12 turns 12500 into
// -2500.
INSTANTIATE_TEST_SUITE_P(
    Drives, UnitSpeed,
    ::testing::Values(
        SpeedCase{1, driveLevels(0, 5, 0), 20000},  // upgraded drive from drive2 = 5
        SpeedCase{1, driveLevels(4, 4, 0), 7000},   // base drive below it
        SpeedCase{1, driveLevels(0, 7, 0), 24000},
        SpeedCase{10, driveLevels(0, 0, 8), 17000},  // upgraded from drive3 = 8
        SpeedCase{10, driveLevels(0, 6, 7), 8800},   // base drive at drive3 = 7
        SpeedCase{13, driveLevels(0, 0, 10), 400}, SpeedCase{15, driveLevels(0, 0, 10), 400},
        SpeedCase{9, driveLevels(40, 0, 0), 500000000},  // joins the defences
        SpeedCase{9, driveLevels(41, 0, 0), 510000000},  // ahead of both domes
        SpeedCase{3, driveLevels(0, 0, 0), 12500}, SpeedCase{11, driveLevels(99, 99, 99), 1},
        SpeedCase{16, driveLevels(99, 99, 99), 500000000},
        SpeedCase{21, driveLevels(-5, 3, 8), 500000000},
        SpeedCase{22, driveLevels(7, 7, 7), 500000001},
        SpeedCase{23, driveLevels(7, 7, 7), 500000002},
        SpeedCase{4, driveLevels(0, 3, 0), 16000},  // kind 2 adds 20 % per level
        SpeedCase{6, driveLevels(0, 0, 3), 19000},  // kind 3 adds 30 % per level
        SpeedCase{3, driveLevels(-10, 0, 0), 0}, SpeedCase{3, driveLevels(-12, 0, 0), -2500},
        SpeedCase{9, driveLevels(2000000000, 0, 0), 2147483647}));  // saturates

// EXPECT_EQ allows no tolerance on these doubles, so a factor that is one rounding step off
// already fails.
TEST(TechnologyFactor, WholeResultsAreExact) {
    Technology t;
    t.hull = 7;
    EXPECT_EQ(unitHull(1, t), 680.0);  // 400 x 1.7 formed in extended precision
    t.attack = 0;
    EXPECT_EQ(unitAttack(3, t), 50.0);
    t.attack = -5;
    EXPECT_EQ(unitAttack(3, t), 25.0);
    t.attack = -10;
    EXPECT_EQ(unitAttack(3, t), 0.0);
    t.shield = 3;
    EXPECT_EQ(unitShield(13, t), 65000.0);
    // A negative level is not cut off at a factor of 0: at -20 the factor is 1 - 2 = -1, which
    // turns a shield of 10000 into -10000.
    t.shield = -20;
    EXPECT_EQ(unitShield(23, t), -10000.0);
}

// Side 1 must read the attacker's levels and side 2 the defender's, so each check gives the two
// sides different levels and asks for both.
TEST(TechnologyFactor, EachSideReadsItsOwnLevels) {
    TechLevels levels;
    levels.attacker.attack = 10;
    levels.defender.attack = 0;
    EXPECT_EQ(unitAttack(5, 1, levels), 800.0);
    EXPECT_EQ(unitAttack(5, 2, levels), 400.0);
    levels.defender.drive1 = 41;
    EXPECT_EQ(unitSpeed(9, 1, levels), 100000000);
    EXPECT_EQ(unitSpeed(9, 2, levels), 510000000);
}

// The catalogue's non-zero rapid-fire entries, written out from the rules by type code so that a
// slip in the dense table shows up as a mismatch here.
TEST(RapidFireTable, HoldsExactlyTheListedEntries) {
    // An unknown code fails the test without stopping it, and the returned 0 keeps the index
    // within the table. Listed codes must belong to types up to kRapidFireTypes, because the
    // expected table has no rows beyond that.
    auto type = [](const std::string& code) {
        for (int t = 1; t <= kTypeCount; ++t)
            if (unitCode[t] == code)
                return t;
        ADD_FAILURE() << "unknown code " << code;
        return 0;
    };
    const std::vector<std::tuple<std::string, std::vector<std::pair<std::string, int>>>> listed = {
        {"SH", {{"RZ", 5}, {"ED", 5}}},
        {"TR", {{"RZ", 5}, {"ED", 5}}},
        {"I", {{"SH", 2}, {"RZ", 5}, {"ED", 5}}},
        {"SHT", {{"SH", 3}, {"RZ", 5}, {"ED", 5}}},
        {"KORV", {{"I", 6}, {"RZ", 5}, {"ED", 5}, {"RB", 10}}},
        {"FR", {{"RZ", 5}, {"ED", 5}, {"RB", 8}}},
        {"PP", {{"RZ", 5}, {"ED", 5}}},
        {"KOL", {{"RZ", 5}, {"ED", 5}}},
        {"BB", {{"RZ", 5}, {"ED", 5}, {"RB", 20}, {"IKL", 20}, {"UFL", 10}, {"FP", 10}}},
        {"RR", {{"RZ", 5}, {"ED", 5}, {"GAL", 2}}},
        {"KLS",
         {{"SH", 250},
          {"TR", 250},
          {"I", 200},
          {"SHT", 100},
          {"KORV", 33},
          {"FR", 30},
          {"PP", 250},
          {"KOL", 250},
          {"RZ", 1250},
          {"BB", 25},
          {"ED", 1250},
          {"RR", 5},
          {"GAL", 15},
          {"RB", 200},
          {"IKL", 200},
          {"UFL", 100},
          {"GRO", 50},
          {"FP", 100}}},
        {"GAL", {{"SH", 3}, {"TR", 3}, {"SHT", 4}, {"KORV", 4}, {"FR", 7}, {"RZ", 5}, {"ED", 5}}},
        {"ARM",
         {{"SH", 250},
          {"TR", 250},
          {"I", 200},
          {"SHT", 100},
          {"KORV", 33},
          {"FR", 30},
          {"PP", 250},
          {"KOL", 250},
          {"RZ", 1250},
          {"BB", 25},
          {"ED", 1250},
          {"RR", 5},
          {"GAL", 15},
          {"RB", 200},
          {"IKL", 100},
          {"UFL", 100},
          {"GRO", 50},
          {"FP", 100}}},
        {"RB", {{"RZ", 5}}},
        {"IKL", {{"RZ", 5}}},
        {"UFL", {{"RZ", 5}}},
        {"GRO", {{"RZ", 5}}},
        {"FP", {{"RZ", 5}}},
        {"LP", {{"RZ", 5}}},
    };
    // The braces zero the table, so a pair missing from the list is expected to be 0.
    std::array<std::array<int, kRapidFireTypes + 1>, kRapidFireTypes + 1> expected{};
    for (const auto& [firing, entries] : listed)
        for (const auto& [hit, value] : entries)
            expected[type(firing)][type(hit)] = value;
    // Starting at 0 also checks the unused row and column 0, since types count from 1.
    for (int f = 0; f <= kRapidFireTypes; ++f)
        for (int h = 0; h <= kRapidFireTypes; ++h)
            EXPECT_EQ(rapidFire[f][h], expected[f][h]) << unitCode[f] << " -> " << unitCode[h];
}

TEST(Catalogue, RowsThatTheRulesCallOut) {
    // Rows 13 and 15 are equal; only types 1 and 10 have an upgraded drive.
    const auto& kls = unitStats[13];
    const auto& arm = unitStats[15];
    // std::tie compares the seven fields as one value. The upgraded drive is not among them; the
    // loop below covers it for both rows.
    EXPECT_EQ(
        std::tie(kls.hull, kls.shield, kls.attack, kls.speed, kls.drive, kls.costT, kls.costK),
        std::tie(arm.hull, arm.shield, arm.attack, arm.speed, arm.drive, arm.costT, arm.costK));
    for (int t = 1; t <= kTypeCount; ++t) {
        EXPECT_EQ(unitStats[t].upgradedDrive > 0, t == 1 || t == 10) << t;
        if (t >= 16) {
            EXPECT_EQ(unitStats[t].costT, 0) << t;
            EXPECT_EQ(unitStats[t].costK, 0) << t;
            EXPECT_EQ(unitStats[t].drive, 0) << t;
        }
        // The comparison works both ways: a missing name up to kNamedTypeCount fails, and so does
        // a name beyond it.
        EXPECT_EQ(unitName[t].empty(), t > kNamedTypeCount) << t;
    }
    EXPECT_EQ(unitStats[9].speed, 100000000);
    EXPECT_EQ(unitStats[12].costK, 50000);
    EXPECT_EQ(unitCode[5], "KORV");
    EXPECT_EQ(unitName[11], "Энергодрон");
}

}  // namespace
}  // namespace tavrel
