/*
 * Checks the Russian texts made for people from set-ups, battle figures, statistics and unit
 * types, mostly by whole lines, so that a wrong label, order, rounding or separator shows.
 * Expected texts are typed with ordinary spaces and go through grouped where they hold grouped
 * numbers. The samples from distinctFigures and distinctStatistics feed resultLines and
 * statisticsLines, whose lines are also joined, page figures first, and handed to plainText as one
 * text.
 */
#include "simbridge/plain_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/levels.h"
#include "tests/support/naming.h"
#include "tests/support/setups.h"

namespace tavrel {
namespace {

using fixtures::combatLevels;
using fixtures::makeSetup;

// text with the space between two groups of a number's digits ("1 500 000") made the no-break
// space that the texts for people group their numbers with.
std::string grouped(const std::string& text) {
    // Positions past the end count as no digit, so looking four places ahead needs no further
    // check. The cast matters because std::isdigit is undefined for most negative values, and the
    // bytes of Cyrillic letters can be negative as char.
    const auto digit = [&](std::size_t at) {
        return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A group space has a digit before it and exactly three digits after it. In "1 500 000"
        // both spaces qualify; in "50 % 1 400" only the last does. Two separate numbers such as "7
        // 500" would be joined as well, so an expected text must not put a three-digit number
        // straight after another number and a space. The test i > 0 keeps i - 1 from wrapping
        // round.
        const bool groupSpace = text[i] == ' ' && i > 0 && digit(i - 1) && digit(i + 1) &&
                                digit(i + 2) && digit(i + 3) && !digit(i + 4);
        out += groupSpace ? std::string("\u00A0") : std::string(1, text[i]);
    }
    return out;
}

// A set-up and the summary it must give.
struct SummaryCase {
    const char* name;
    BattleSetup setup;
    std::string summary;
};

void PrintTo(const SummaryCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SetupSummary, NamesUnitsAndLevels) {
    EXPECT_EQ(setupSummary(GetParam().setup), grouped(GetParam().summary));
}

// The second and third arguments of combatLevels change places in the text: (1, 3, 2) becomes
// 1/2/3. Units are joined in type order, and a side with none to show is a dash. Of the attacker's
// types 11, 15, 16 and 23 only 15 is shown, though the defender's 11 is.
INSTANTIATE_TEST_SUITE_P(
    SetUps, SetupSummary,
    ::testing::Values(
        SummaryCase{"fleetAgainstFleetAndDefence",
                    makeSetup(combatLevels(10, 10, 10), combatLevels(8, 8, 8), {{13, 500}},
                              {{16, 1000}, {12, 400}}),
                    "500 KLS, 400 RR + 1 000 RB ур. 10/10/10 ↔ 8/8/8"},
        SummaryCase{"typeOrderNotCountOrder",
                    makeSetup(combatLevels(0, 0, 0), combatLevels(0, 0, 0),
                              {{13, 1}, {1, 900}, {3, 5}}, {}),
                    "900 SH + 5 I + 1 KLS, — ур. 0/0/0 ↔ 0/0/0"},
        SummaryCase{"levelsAreWeaponsShieldsHull",
                    makeSetup(combatLevels(1, 3, 2), combatLevels(4, 6, 5), {{2, 1}}, {{2, 1}}),
                    "1 TR, 1 TR ур. 1/2/3 ↔ 4/5/6"},
        SummaryCase{"nothingOnEitherSide", BattleSetup{}, "—, — ур. 0/0/0 ↔ 0/0/0"},
        SummaryCase{"negativeCountsShown",
                    makeSetup(combatLevels(0, 0, 0), combatLevels(0, 0, 0), {{1, -5}}, {{23, -1}}),
                    "-5 SH, -1 BK ур. 0/0/0 ↔ 0/0/0"},
        SummaryCase{"attackerCannotSendDronesOrDefences",
                    makeSetup(combatLevels(0, 0, 0), combatLevels(0, 0, 0),
                              {{11, 7}, {16, 8}, {23, 9}, {15, 2}}, {{11, 7}}),
                    "2 ARM, 7 ED ур. 0/0/0 ↔ 0/0/0"},
        SummaryCase{
            "drivesLeftOut",
            makeSetup(Technology{1, 1, 1, 9, 9, 9}, Technology{2, 2, 2, 9, 9, 9}, {}, {{21, 3}}),
            "—, 3 LP ур. 1/1/1 ↔ 2/2/2"}),
    fixtures::ByName());

// A figure set in which every value differs, so a figure under the wrong label shows.
PageFigures distinctFigures() {
    PageFigures f;
    f.meanRounds = 7.5L;
    f.attackerWinPercent = 61;
    f.defenderWinPercent = 30;
    f.drawPercent = 9;
    f.debrisT = 1500000;
    f.debrisK = 1200001;
    f.collectorsNeeded = 136;
    // Five billion does not fit in 32 bits, so a loss narrowed on its way to the text would show.
    f.attackerLossT = 5000000000;
    f.attackerLossK = 4000000;
    f.defenderLossT = 3;
    f.defenderLossK = 4;
    // The totals agree with their parts: five billion plus four million here, 3 + 4 on the next
    // line.
    f.attackerLossTotal = 5004000000;
    f.defenderLossTotal = 7;
    f.attackerSurvivors[13] = 2.5L;
    f.attackerSurvivors[1] = 100;
    f.defenderSurvivors[23] = 0.1L;
    return f;
}

TEST(ResultLines, OneLabelledLinePerFigureThenSurvivors) {
    const std::vector<std::string> expected{
        "Раундов: 7,5",
        "Победа атакующего: 61 %",
        "Победа защитника: 30 %",
        "Ничья: 9 %",
        grouped("Обломки: ресурс Т: 1 500 000"),
        grouped("Обломки: ресурс К: 1 200 001"),
        "Коллекторов на обломки: 136",
        grouped("Потери атакующего: Т: 5 000 000 000"),
        grouped("Потери атакующего: К: 4 000 000"),
        grouped("Потери атакующего, всего: 5 004 000 000"),
        "Потери защитника: Т: 3",
        "Потери защитника: К: 4",
        "Потери защитника, всего: 7",
        // Display names where the catalogue has them, codes where it has none.
        "Уцелели у атакующего: 100 Шатл + 2,5 Колосс",
        "Уцелели у защитника: 0,1 BK",
    };
    EXPECT_EQ(resultLines(distinctFigures(), ","), expected);
    PageFigures many = distinctFigures();
    // Type 3 falls between types 1 and 13 in the line although it is set last; index 13 is the
    // attacker's survivors.
    many.attackerSurvivors[3] = 1234567.5L;
    EXPECT_EQ(resultLines(many, ",")[13],
              grouped("Уцелели у атакующего: 100 Шатл + 1 234 567,5 Истребитель + 2,5 Колосс"));
}

TEST(ResultLines, NoSurvivorsAndTheOtherSeparator) {
    PageFigures f;
    f.meanRounds = 10;
    f.drawPercent = 100;
    f.collectorsNeeded = 0;
    const std::vector<std::string> lines = resultLines(f, ".");
    // A defender that lost nothing of value has one line that says why, for its three.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines.front(), "Раундов: 10");
    EXPECT_EQ(lines[3], "Ничья: 100 %");
    // This line stands where the first of the defender's three loss lines would be. The attacker's
    // three stay even at zero, so the survivors move up from 13 and 14 to 11 and 12.
    EXPECT_EQ(lines[10],
              "Потери защитника: 0 (оборона и купола ничего не стоят, их потери здесь не "
              "считаются)");
    EXPECT_EQ(lines[11], "Уцелели у атакующего: —");
    EXPECT_EQ(lines[12], "Уцелели у защитника: —");
    EXPECT_EQ(resultLines(distinctFigures(), ".")[0], "Раундов: 7.5");
}

// Statistics whose every figure differs, so a line that shows the wrong one stands out.
BattleStatistics distinctStatistics() {
    BattleStatistics st;
    st.battles = 1000;
    // The largest unsigned 64-bit value, so a signed or double-precision step on the way to the
    // text would alter the digits.
    st.seed = 18446744073709551615ull;
    st.attackerWins = {553, 55.3, 52.16, 58.4};
    st.defenderWins = {400, 40, 36.98, 43.1};
    // Each share holds its count, its percentage and the two ends of its interval. As a double,
    // 3.55 is slightly less than 3.55, so one decimal gives 3,5 and not 3,6.
    st.draws = {47, 4.7, 3.55, 6.2};
    st.roundsMean = 4.216;
    // Going by the expected line, the order is mean, a value that is not shown, the 5 %, 50 % and
    // 95 % points, the least and the greatest.
    st.losses[0].both = {1500.6, 7, 200, 1400.4, 2999.5, 0, 3001};
    // Negative counts make negative losses; a mean just below zero is no "-0".
    st.losses[1].both = {-0.3, 1, -1500.6, -2, 40, -9000, 70};
    // The debris line uses only the first and fifth values: 450.25 becomes 450 and 899.5 becomes
    // 900.
    st.debrisBoth = {450.25, 1, 2, 3, 899.5, 4, 5};
    st.collectors95 = 12;
    st.named = {17, 998, 501};
    return st;
}

TEST(StatisticsLines, EveryFigureInItsPlace) {
    const std::vector<std::string> expected{
        // The seed and the battles' numbers are typed into tavrel-battle: not grouped.
        grouped("Боёв: 1 000, начальное число: 18446744073709551615"),
        "Победа атакующего: 55,3 % (95 %: 52,2 … 58,4 %)",
        "Победа защитника: 40,0 % (95 %: 37,0 … 43,1 %)",
        "Ничья: 4,7 % (95 %: 3,5 … 6,2 %)",
        "Раундов в среднем: 4,22",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, split for width
        grouped("Потери атакующего, всего: среднее 1 501, 5 % 200, 50 % 1 400, 95 % 3 000, мин. "
                "0, макс. 3 001"),
        grouped("Потери защитника, всего: среднее 0, 5 % -1 501, 50 % -2, 95 % 40, мин. -9 000, "
                "макс. 70"),
        "Обломки, всего: среднее 450, 95 % 900",
        "Коллекторов хватит в 95 % боёв: 12",
        "Лучший бой для атакующего: №17",
        "Худший бой для атакующего: №998",
        "Бой у медианы потерь атакующего: №501",
    };
    EXPECT_EQ(statisticsLines(distinctStatistics(), ","), expected);
    EXPECT_EQ(statisticsLines(distinctStatistics(), ".")[4], "Раундов в среднем: 4.22");

    // A defender that lost nothing of value in any battle has no line of losses here: the
    // page's lines say so.
    BattleStatistics none = distinctStatistics();
    // With these values all zero the defender's line disappears, and the debris line moves up from
    // index 7 to 6.
    none.losses[1].both = {};
    const std::vector<std::string> lines = statisticsLines(none, ",");
    ASSERT_EQ(lines.size(), expected.size() - 1);
    EXPECT_EQ(lines[6], expected[7]);
}

// The results command's text: the page's lines, then the statistics', one per line.
TEST(StatisticsLines, FollowThePageFiguresOnTheClipboard) {
    std::vector<std::string> lines = resultLines(distinctFigures(), ",");
    const std::vector<std::string> more = statisticsLines(distinctStatistics(), ",");
    lines.insert(lines.end(), more.begin(), more.end());
    const std::string text = plainText(lines);
    EXPECT_TRUE(text.starts_with("Раундов: 7,5\nПобеда атакующего: 61 %\n")) << text;
    // This piece spans the joint: the last page line and the first statistics line, with exactly
    // one newline between them.
    EXPECT_NE(text.find(grouped("Уцелели у защитника: 0,1 BK\nБоёв: 1 000, начальное")),
              std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("Бой у медианы потерь атакующего: №501\n")) << text;
}

// Every unit type's tooltip: what it is called and is, its values before technology, its cost.
struct DescriptionCase {
    const char* name;
    int type;
    std::string description;
};

void PrintTo(const DescriptionCase& c, std::ostream* os) {
    *os << c.name;
}

class UnitDescription : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(UnitDescription, NameValuesAndCost) {
    EXPECT_EQ(unitDescription(GetParam().type), grouped(GetParam().description));
}

// A cost of zero in one resource is still written, as in 0 Т + 1 000 К for type 9; only when both
// are zero does the explanation take the place of the sum. A type without a display name starts
// with its bare code, without brackets.
INSTANTIATE_TEST_SUITE_P(
    Types, UnitDescription,
    ::testing::Values(
        DescriptionCase{"namedShip", 3,
                        "Истребитель (I), корабль\nОружие 50, щиты 10, броня 400 (без "
                        "технологий)\nСтоимость: 3 000 Т + 1 000 К"},
        DescriptionCase{"shipWithoutAName", 15,
                        "ARM, корабль\nОружие 200 000, щиты 50 000, броня 900 000 (без "
                        "технологий)\nСтоимость: 5 000 000 Т + 4 000 000 К"},
        DescriptionCase{"freeInOneResource", 9,
                        "Разведзонд (RZ), корабль\nОружие 0, щиты 0, броня 100 (без "
                        "технологий)\nСтоимость: 0 Т + 1 000 К"},
        DescriptionCase{"defence", 16,
                        "RB, оборона\nОружие 80, щиты 20, броня 200 (без технологий)\n"
                        "Стоимость: 0 — оборона и купола ничего не стоят, их потери здесь не "
                        "считаются"},
        DescriptionCase{"dome", 23,
                        "BK, купол\nОружие 1, щиты 10 000, броня 10 000 (без технологий)\n"
                        "Стоимость: 0 — оборона и купола ничего не стоят, их потери здесь не "
                        "считаются"}),
    fixtures::ByName());

TEST(UnitDisplayName, NameOrCode) {
    EXPECT_EQ(unitDisplayName(14), "Галактион");
    EXPECT_EQ(unitDisplayName(15), "ARM");
    EXPECT_EQ(unitDisplayName(22), "MK");
}

TEST(PlainText, EveryLineEndsInANewline) {
    // An empty list gives no newline at all, while an empty string in the list keeps its place as
    // an empty line.
    EXPECT_EQ(plainText({}), "");
    EXPECT_EQ(plainText({"a", "", "б"}), "a\n\nб\n");
}

}  // namespace
}  // namespace tavrel
