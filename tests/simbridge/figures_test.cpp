#include "simbridge/figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tavrel {
namespace {

// ---- Decimal printing -------------------------------------------------------------------------

struct DecimalCase {
    Extended value;
    const char* separator;
    const char* text;
};

class FormatDecimal : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(FormatDecimal, ShortestFormWithCallersSeparator) {
    EXPECT_EQ(formatDecimal(GetParam().value, GetParam().separator), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, FormatDecimal,
    ::testing::Values(DecimalCase{0.0L,                   ".",      "0"},
                      DecimalCase{7.0L,                   ",",      "7"},  // whole: no separator
                      DecimalCase{10.0L,                  ".",      "10"},
                      DecimalCase{2147483647.0L,          ".",      "2147483647"},
                      DecimalCase{7.0L / 10,              ",",      "0,7"},  // as the survivor formula forms it
                      DecimalCase{65.0L / 10,             ".",      "6.5"},
                      DecimalCase{12345.0L / 10,          ".",      "1234.5"},
                      DecimalCase{-25.0L / 10,            ",",      "-2,5"},
                      DecimalCase{0.00001L,               ".",      "0.00001"},
                      DecimalCase{1.0L / 3,               ".",      "0.333333333333333"},  // 15 digits
                      DecimalCase{2.0L / 3,               ".",      "0.666666666666667"},
                      DecimalCase{123456789012345678.0L,  ".",      "123456789012346000"},
                      DecimalCase{15.0L / 10,             "\u066B", "1\u066B5"}));  // any separator text
// clang-format on

// ---- Reading a request ------------------------------------------------------------------------

ParamList listOf(const std::string& address) {
    ParamList list;
    list.replace(splitParams(address, "&"));
    return list;
}

TEST(ReadSetup, TechnologyKeysOfBothSides) {
    const BattleSetup s = readSetup(listOf(
        "p?q=0&attack=1&br=2&shield=3&B=4&A=5&P=6&attack2=7&br2=8&shield2=9&B2=10&A2=11&P2=12"));
    const Technology& a = s.tech.attacker;
    const Technology& d = s.tech.defender;
    EXPECT_EQ((std::vector{a.attack, a.hull, a.shield, a.drive1, a.drive2, a.drive3}),
              (std::vector{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ((std::vector{d.attack, d.hull, d.shield, d.drive1, d.drive2, d.drive3}),
              (std::vector{7, 8, 9, 10, 11, 12}));
}

TEST(ReadSetup, AttackerHasNoDronesDefencesOrDomes) {
    // Every code on both sides, with a value that tells type and side apart.
    std::string address = "p?q=0";
    for (int t = 1; t <= kTypeCount; ++t) {
        // Appended piece by piece: GCC 12 reports a false overlap for "literal" + std::string.
        address.append("&").append(unitCode[t]).append("=").append(std::to_string(t * 10 + 1));
        address.append("&").append(unitCode[t]).append("2=").append(std::to_string(t * 10 + 2));
    }
    const BattleSetup s = readSetup(listOf(address));
    const std::vector<int> attackerTypes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15};
    for (int t = 1; t <= kTypeCount; ++t) {
        const bool allowed =
            std::find(attackerTypes.begin(), attackerTypes.end(), t) != attackerTypes.end();
        EXPECT_EQ(s.ships1[t], allowed ? t * 10 + 1 : 0) << unitCode[t];
        EXPECT_EQ(s.ships2[t], t * 10 + 2) << unitCode[t] << "2";
    }
}

TEST(ReadSetup, SimMustBeExactlyOne) {
    EXPECT_TRUE(isSimulationRequest(listOf("p?q=0&sim=1")));
    EXPECT_TRUE(isSimulationRequest(listOf("sim=1&SH=5")));  // the head entry is SIM=1
    for (const char* address : {"p?q=0", "p?q=0&sim=", "p?q=0&sim=01", "p?sim=1&SH=5",
                                "p?q=0&sim=2", "p?q=0&sim= 1", "p?q=0&sim=1x", "p?q=0&sim"})
        EXPECT_FALSE(isSimulationRequest(listOf(address))) << address;
}

// ---- Refusing enormous requests ---------------------------------------------------------------

struct SizeCase {
    const char* name;
    std::vector<std::pair<int, std::int32_t>> side1, side2;  // (type, count)
    bool refused;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

BattleSetup setupOf(const std::vector<std::pair<int, std::int32_t>>& side1,
                    const std::vector<std::pair<int, std::int32_t>>& side2) {
    BattleSetup s;
    for (auto [t, n] : side1)
        s.ships1[t] = n;
    for (auto [t, n] : side2)
        s.ships2[t] = n;
    return s;
}

class SizeRefusal : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeRefusal, LimitsPositiveUnitsOfBothSides) {
    const BattleSetup s = setupOf(GetParam().side1, GetParam().side2);
    const std::string message = sizeRefusal(s);
    EXPECT_EQ(!message.empty(), GetParam().refused);
    if (GetParam().refused) {
        EXPECT_NE(message.find(std::to_string(unitTotal(s))), std::string::npos) << message;
        EXPECT_NE(message.find("50000000"), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SizeRefusal,
    ::testing::Values(
        SizeCase{"AtTheLimit", {{3, 30'000'000}}, {{16, 20'000'000}}, false},
        SizeCase{"OneAbove", {{3, 30'000'000}}, {{16, 20'000'001}}, true},
        SizeCase{"DefenceAlone", {}, {{21, 50'000'001}}, true},
        SizeCase{"WouldOverflow32Bits", {{1, 2147483647}, {3, 2147483647}}, {}, true},
        SizeCase{"NegativeCountsBuildNothing", {{1, -2147483647 - 1}}, {{3, 50'000'000}}, false}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Figures from a tally ---------------------------------------------------------------------

struct FigureCase {
    const char* name;
    std::vector<std::pair<int, std::int32_t>> side1, side2;  // counts sent
    std::int64_t runs, wins, losses, draws, rounds;
    std::vector<std::pair<int, std::int64_t>> left1, left2;  // survivors summed over the runs
    std::vector<std::string> values;                         // the 13 figures as printed
};

void PrintTo(const FigureCase& c, std::ostream* os) {
    *os << c.name;
}

Tally tallyOf(const FigureCase& c) {
    Tally t;
    t.runs = c.runs;
    t.wins = c.wins;
    t.losses = c.losses;
    t.draws = c.draws;
    t.rounds = c.rounds;
    for (auto [type, n] : c.left1)
        t.survivors1[type] = n;
    for (auto [type, n] : c.left2)
        t.survivors2[type] = n;
    return t;
}

// The printed value of each element statement.
std::vector<std::string> elementValues(const std::vector<std::string>& statements) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < kFigureIds.size(); ++i) {
        const std::string& s = statements[i];
        const std::size_t open = s.find("innerHTML=\"") + 11;
        values.push_back(s.substr(open, s.size() - open - 2));
    }
    return values;
}

class Figures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(Figures, FromWholeNumberSums) {
    const FigureCase& c = GetParam();
    const auto statements =
        pageStatements(computeFigures(setupOf(c.side1, c.side2), tallyOf(c)), ".");
    EXPECT_EQ(elementValues(statements), c.values);
}

// Values: steps win loos draw scrap_t scrap_k scrap_koll att_lose_t att_lose_k def_lose_t
// def_lose_k att_lose_all def_lose_all.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tallies, Figures,
    ::testing::Values(
        //         name                          side 1 sent            side 2 sent  runs W  L  D  rounds left 1     left 2
        FigureCase{"NoUnits",                    {},                    {},          1, 0, 0, 1, 10,    {},        {},
                   {"10", "0", "0", "100", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        // Both sides gone after one round: the battle still runs ten and is no decision.
        FigureCase{"BothWipedOut",               {{1, 50}},             {{3, 30}},   1, 0, 0, 1, 10,    {},        {},
                   {"10", "0", "0", "100", "57000", "39000", "5", "100000", "100000", "90000", "30000", "200000", "120000"}},
        FigureCase{"Losses100000Each",           {{1, 50}},             {{21, 100}}, 1, 0, 1, 0, 1,     {},        {{21, 100}},
                   {"1", "0", "100", "0", "30000", "30000", "4", "100000", "100000", "0", "0", "200000", "0"}},
        // 400000 x 0.3 comes out one unit in the last place above 120000: 6.5 + ulp rounds up.
        FigureCase{"Debris120000FromFirstOnly",  {{1, 200}, {9, -400}}, {},          1, 0, 1, 0, 1,     {},        {},
                   {"1", "0", "100", "0", "120000", "0", "7", "400000", "0", "0", "0", "400000", "0"}},
        FigureCase{"Debris120000FromBoth",       {{1, 50}, {3, 50}},    {},          1, 0, 1, 0, 1,     {},        {},
                   {"1", "0", "100", "0", "75000", "45000", "6", "250000", "150000", "0", "0", "400000", "0"}},
        FigureCase{"Beyond32Bits",               {{13, 1000}},          {{21, 1000}}, 1, 0, 1, 0, 1,    {},        {{21, 1000}},
                   {"1", "0", "100", "0", "1500000000", "1200000000", "135000", "5000000000", "4000000000", "0", "0", "9000000000", "0"}},
        FigureCase{"NegativeCountEntersLosses",  {{1, -5}},             {{3, 1}},    1, 0, 1, 0, 1,     {},        {{3, 1}},
                   {"1", "0", "100", "0", "-3000", "-3000", "0", "-10000", "-10000", "0", "0", "-20000", "0"}},
        FigureCase{"SevenRounds",                {{3, 4}},              {{3, 4}},    1, 1, 0, 0, 7,     {{3, 1}},  {},
                   {"7", "100", "0", "0", "6300", "2100", "1", "9000", "3000", "12000", "4000", "12000", "16000"}},
        // Eight runs: halves go to the even neighbour (12.5 -> 12, 37.5 -> 38, 32.5 -> 32).
        FigureCase{"AveragedRuns",               {{1, 5}},              {{16, 2}},   8, 1, 3, 4, 26,    {{1, 13}}, {{16, 9}},
                   {"3.2", "12", "38", "50", "2025", "2025", "1", "6750", "6750", "0", "0", "13500", "0"}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST(PageStatements, ElementsThenShowRezInTypeOrder) {
    BattleSetup setup;
    setup.ships1[1] = 5;
    setup.ships2[23] = 3;
    Tally tally;
    ShipCounts left1{}, left2{};
    left1[1] = 4;
    left2[23] = 3;
    tally.add(7, 1, left1, left2);
    tally.add(6, 1, left1, left2);  // two runs: 13 rounds -> 6.5, 4 survivors -> 4

    const auto statements = pageStatements(computeFigures(setup, tally), ",");
    ASSERT_EQ(statements.size(), 59u);
    EXPECT_EQ(statements[0], "document.getElementById(\"steps\").innerHTML=\"6,5\";");
    EXPECT_EQ(statements[1], "document.getElementById(\"win\").innerHTML=\"100\";");
    EXPECT_EQ(statements[12], "document.getElementById(\"def_lose_all\").innerHTML=\"0\";");
    EXPECT_EQ(statements[13], "showRez(\"SH\",4);");
    EXPECT_EQ(statements[14], "showRez(\"SH2\",0);");
    EXPECT_EQ(statements[15], "showRez(\"TR\",0);");
    EXPECT_EQ(statements[57], "showRez(\"BK\",0);");
    EXPECT_EQ(statements[58], "showRez(\"BK2\",3);");
    for (int t = 1; t <= kTypeCount; ++t) {
        const std::string code(unitCode[t]);
        EXPECT_EQ(statements[11 + 2 * t].rfind("showRez(\"" + code + "\",", 0), 0u) << code;
        EXPECT_EQ(statements[12 + 2 * t].rfind("showRez(\"" + code + "2\",", 0), 0u) << code;
    }
}

TEST(PageStatements, SurvivorFiguresAreScriptNumbersWhateverTheSeparator) {
    BattleSetup setup;
    setup.ships1[1] = 5;
    Tally tally;
    ShipCounts four{}, five{}, none{};
    four[1] = 4;
    five[1] = 5;
    tally.add(1, 1, four, none);
    tally.add(2, 1, five, none);  // 4.5 survivors over 1.5 rounds

    for (const char* separator : {",", ".", "\u066B"}) {
        const auto statements = pageStatements(computeFigures(setup, tally), separator);
        EXPECT_EQ(statements[0], std::string("document.getElementById(\"steps\").innerHTML=\"1") +
                                     separator + "5\";");
        EXPECT_EQ(statements[13], "showRez(\"SH\",4.5);") << separator;
    }
}

TEST(Tally, MergeEqualsAddingInOneTally) {
    ShipCounts a{}, b{};
    a[3] = 7;
    b[16] = 2;
    Tally whole, first, second;
    whole.add(3, 1, a, b);
    whole.add(10, 0, b, a);
    whole.add(2, -1, a, a);
    first.add(3, 1, a, b);
    second.add(10, 0, b, a);
    second.add(2, -1, a, a);
    first.merge(second);
    EXPECT_EQ(first.runs, whole.runs);
    EXPECT_EQ(first.wins, 1);
    EXPECT_EQ(first.losses, 1);
    EXPECT_EQ(first.draws, 1);
    EXPECT_EQ(first.rounds, 15);
    EXPECT_EQ(first.survivors1, whole.survivors1);
    EXPECT_EQ(first.survivors2, whole.survivors2);
    EXPECT_EQ(first.survivors1[3], 14);
    EXPECT_EQ(first.survivors2[3], 14);
}

}  // namespace
}  // namespace tavrel
