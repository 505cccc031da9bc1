/*
 * Checks the way from battle totals to the text a page runs. A BattleSetup and a Tally go into
 * computeFigures, and pageStatements turns the result into script statements, first the element
 * figures and then the survivors by type. Number printing is tested by itself through
 * formatDecimal, and Tally by comparing a merge with plain adding. Expected values are written out
 * as text, so rounding and separators are checked along with the sums.
 */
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
    // Any text, not just one character: the Arabic decimal separator among the rows takes two
    // bytes in UTF-8.
    const char* separator;
    const char* text;
};

class FormatDecimal : public ::testing::TestWithParam<DecimalCase> {};

// Values are rounded to 15 significant digits and written without an exponent: 123456789012345678
// keeps 123456789012346 and is filled up with zeros to its full length, and 0.00001 stays written
// out.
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

BattleSetup setupOf(const std::vector<std::pair<int, std::int32_t>>& side1,
                    const std::vector<std::pair<int, std::int32_t>>& side2) {
    // Types that a row does not list keep the count of a default BattleSetup, so rows name only
    // the units that matter.
    BattleSetup s;
    for (auto [t, n] : side1)
        s.attackerCounts[t] = n;
    for (auto [t, n] : side2)
        s.defenderCounts[t] = n;
    return s;
}

// ---- Figures from a tally ---------------------------------------------------------------------

struct FigureCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // that GoogleTest accepts there, which rules out spaces and hyphens.
    const char* name;
    std::vector<std::pair<int, std::int32_t>> side1, side2;  // counts sent
    // Wins, losses and draws must add up to the runs; the tally is filled straight from these
    // fields, so nothing else enforces it.
    std::int64_t runs, attackerWins, defenderWins, draws, rounds;
    // Sums, not averages: in AveragedRuns 13 survivors over 8 runs are 1.625 a run, so 3.375 of
    // the 5 sent are lost, and at 2000 each that gives the expected 6750.
    std::vector<std::pair<int, std::int64_t>> attackerLeft,
        defenderLeft;                 // survivors summed over the runs
    std::vector<std::string> values;  // the 13 figures as printed
};

void PrintTo(const FigureCase& c, std::ostream* os) {
    *os << c.name;
}

// Sets the totals directly instead of calling Tally::add for each battle, so a row can state eight
// runs at once and the figures are tested apart from the adding.
Tally tallyOf(const FigureCase& c) {
    Tally t;
    t.runs = c.runs;
    t.attackerWins = c.attackerWins;
    t.defenderWins = c.defenderWins;
    t.draws = c.draws;
    t.rounds = c.rounds;
    for (auto [type, n] : c.attackerLeft)
        t.attackerSurvivors[type] = n;
    for (auto [type, n] : c.defenderLeft)
        t.defenderSurvivors[type] = n;
    return t;
}

// The printed value of each element statement.
std::vector<std::string> elementValues(const std::vector<std::string>& statements) {
    std::vector<std::string> values;
    // Stops after the element statements; the showRez statements behind them have no innerHTML to
    // cut out.
    for (std::size_t i = 0; i < kFigureIds.size(); ++i) {
        const std::string& s = statements[i];
        // The marker is 11 characters long, so this is the first character of the value. The
        // closing quote and semicolon are the 2 taken off below: a statement ending in
        // innerHTML="100"; yields 100.
        const std::size_t open = s.find("innerHTML=\"") + 11;
        values.push_back(s.substr(open, s.size() - open - 2));
    }
    return values;
}

class Figures : public ::testing::TestWithParam<FigureCase> {};

// SevenRounds shows the sums: side 1 loses 3 of 4 at 3000 and 1000 each, or 9000 and 3000, and
// side 2 loses all 4, or 12000 and 4000. The scrap is 0.3 of both sides' losses together: 6300 of
// 21000 and 2100 of 7000.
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
    setup.attackerCounts[1] = 5;
    setup.defenderCounts[23] = 3;
    Tally tally;
    ShipCounts attackerLeft{}, defenderLeft{};
    attackerLeft[1] = 4;
    defenderLeft[23] = 3;
    // The arguments are the rounds, the outcome and the survivors of each side. Outcome 1 is a win
    // for the attacker, so two such runs make the win figure 100.
    tally.add(7, 1, attackerLeft, defenderLeft);
    tally.add(6, 1, attackerLeft, defenderLeft);  // two runs: 13 rounds -> 6.5, 4 survivors -> 4

    const auto statements = pageStatements(computeFigures(setup, tally), ",");
    // 13 element figures and two showRez calls for each of the 23 types: 13 + 46 = 59.
    ASSERT_EQ(statements.size(), 59u);
    EXPECT_EQ(statements[0], "document.getElementById(\"steps\").innerHTML=\"6,5\";");
    EXPECT_EQ(statements[1], "document.getElementById(\"win\").innerHTML=\"100\";");
    EXPECT_EQ(statements[12], "document.getElementById(\"def_lose_all\").innerHTML=\"0\";");
    EXPECT_EQ(statements[13], "showRez(\"SH\",4);");
    // A type that a side never sent still gets its statement, with 0, which keeps the positions of
    // the later ones fixed.
    EXPECT_EQ(statements[14], "showRez(\"SH2\",0);");
    EXPECT_EQ(statements[15], "showRez(\"TR\",0);");
    EXPECT_EQ(statements[57], "showRez(\"BK\",0);");
    EXPECT_EQ(statements[58], "showRez(\"BK2\",3);");
    // The pair for type t stands at 11 + 2t and 12 + 2t: 13 and 14 for type 1, 57 and 58 for type
    // 23.
    for (int t = 1; t <= kTypeCount; ++t) {
        const std::string code(unitCode[t]);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The quote after the code keeps SH from matching a longer code that begins alike.
        EXPECT_EQ(statements[11 + 2 * t].rfind("showRez(\"" + code + "\",", 0), 0u) << code;
        EXPECT_EQ(statements[12 + 2 * t].rfind("showRez(\"" + code + "2\",", 0), 0u) << code;
    }
}

// The rounds are shown as text and take the caller's separator, but the survivors are an argument
// in script, where 4,5 would be read as two arguments.
TEST(PageStatements, SurvivorFiguresAreScriptNumbersWhateverTheSeparator) {
    BattleSetup setup;
    setup.attackerCounts[1] = 5;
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

// The three runs have different outcomes, and the sides swap survivors in the second, so a counter
// or side mixed up in the merge would show.
TEST(Tally, MergeEqualsAddingInOneTally) {
    ShipCounts a{}, b{};
    a[3] = 7;
    b[16] = 2;
    Tally whole, first, second;
    whole.add(3, 1, a, b);
    whole.add(10, 0, b, a);
    whole.add(2, -1, a, a);
    first.add(3, 1, a, b);
    // The split is one run against two, so the merge adds a tally that already holds sums of its
    // own.
    second.add(10, 0, b, a);
    second.add(2, -1, a, a);
    first.merge(second);
    EXPECT_EQ(first.runs, whole.runs);
    // Fixed numbers stand beside the comparisons with the whole, since an error shared by add and
    // merge could leave both tallies equal and wrong. Rounds are 3 + 10 + 2 = 15, and each side
    // keeps 7 of type 3 in two of the runs, 14 in all.
    EXPECT_EQ(first.attackerWins, 1);
    EXPECT_EQ(first.defenderWins, 1);
    EXPECT_EQ(first.draws, 1);
    EXPECT_EQ(first.rounds, 15);
    EXPECT_EQ(first.attackerSurvivors, whole.attackerSurvivors);
    EXPECT_EQ(first.defenderSurvivors, whole.defenderSurvivors);
    EXPECT_EQ(first.attackerSurvivors[3], 14);
    EXPECT_EQ(first.defenderSurvivors[3], 14);
}

}  // namespace
}  // namespace tavrel
