/*
 * Checks the text forms of a battle set-up and of its results: a one-line summary, a key query,
 * full addresses, and the labelled lines for page figures and batch statistics. Set-ups are built
 * from small literals, turned into text and compared with exact strings; addresses are also read
 * back and compared field by field. Fixtures give their fields distinct values, so two swapped
 * fields change the expected text. Expected strings hold non-ASCII labels and a caller-chosen
 * decimal separator, so a change of wording, rounding or order in the formatters shows up here.
 */
#include "simbridge/setup.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/levels.h"
#include "tests/support/naming.h"

namespace tavrel {
namespace {

// A set-up written as the levels of both sides and a few (type, count) pairs per side.
struct Units {
    // Indexes the count arrays directly, so it must lie in 1..kTypeCount.
    int type;
    std::int32_t count;
};

// Types not listed keep the count of a fresh set-up, and a type listed twice keeps its last count.
// Nothing is filtered here: an attacker's type 16 is stored as given, which lets the cases below
// show that the formatters leave it out.
BattleSetup makeSetup(Technology tech1, Technology tech2, std::vector<Units> side1,
                      std::vector<Units> side2) {
    BattleSetup setup;
    setup.tech.attacker = tech1;
    setup.tech.defender = tech2;
    for (const Units& u : side1)
        setup.ships1[u.type] = u.count;
    for (const Units& u : side2)
        setup.ships2[u.type] = u.count;
    return setup;
}

using fixtures::combatLevels;

// Every level different and every type of both sides present with a count of its own, so a key
// read into the wrong field or type shows.
BattleSetup everyType() {
    BattleSetup setup;
    // Levels 11-16 and 21-26 and counts from 101 and from 201 do not overlap between the sides, so
    // a value found in the wrong place tells where it came from.
    setup.tech.attacker = Technology{11, 12, 13, 14, 15, 16};
    setup.tech.defender = Technology{21, 22, 23, 24, 25, 26};
    for (int t = 1; t <= kTypeCount; ++t) {
        // Type 11 and those above 15 have no key on the attacker's side. A count set for them
        // would be missing from the query, and the read-back comparison, which covers every type,
        // would fail.
        if (t != 11 && t <= 15)
            setup.ships1[t] = 100 + t;
        setup.ships2[t] = 200 + t;
    }
    return setup;
}

// Uses EXPECT rather than ASSERT, so one run reports every field that differs, each with its side
// or unit code.
void expectSameSetup(const BattleSetup& actual, const BattleSetup& expected) {
    for (int side = 1; side <= 2; ++side) {
        const Technology& a = actual.tech.side(side);
        const Technology& e = expected.tech.side(side);
        EXPECT_EQ(a.attack, e.attack) << "side " << side;
        EXPECT_EQ(a.hull, e.hull) << "side " << side;
        EXPECT_EQ(a.shield, e.shield) << "side " << side;
        EXPECT_EQ(a.drive1, e.drive1) << "side " << side;
        EXPECT_EQ(a.drive2, e.drive2) << "side " << side;
        EXPECT_EQ(a.drive3, e.drive3) << "side " << side;
    }
    // Types count from 1; element 0 of the arrays is not compared.
    for (int t = 1; t <= kTypeCount; ++t) {
        EXPECT_EQ(actual.ships1[t], expected.ships1[t]) << "side 1 " << unitCode[t];
        EXPECT_EQ(actual.ships2[t], expected.ships2[t]) << "side 2 " << unitCode[t];
    }
}

// A set-up and the summary it must give.
struct SummaryCase {
    const char* name;
    BattleSetup setup;
    std::string summary;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the case type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SummaryCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SetupSummary, NamesUnitsAndLevels) {
    EXPECT_EQ(setupSummary(GetParam().setup), GetParam().summary);
}

// Units come out by type number, not in the order given: {13, 1}, {1, 900}, {3, 5} reads 900 SH +
// 5 I + 1 KLS. The last two levels are printed in the reverse of the argument order, so
// combatLevels(1, 3, 2) gives 1/2/3. Of the attacker's types 11, 16, 23 and 15 just 15 is shown,
// while the defender's 11 appears as ED.
INSTANTIATE_TEST_SUITE_P(
    SetUps, SetupSummary,
    ::testing::Values(
        SummaryCase{"fleetAgainstFleetAndDefence",
                    makeSetup(combatLevels(10, 10, 10), combatLevels(8, 8, 8), {{13, 500}},
                              {{16, 1000}, {12, 400}}),
                    "500 KLS, 400 RR + 1000 RB ур. 10/10/10 ↔ 8/8/8"},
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

// A set-up and the query of its keys.
struct QueryCase {
    const char* name;
    BattleSetup setup;
    std::string query;
};

void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupQuery : public ::testing::TestWithParam<QueryCase> {};

// "Set" means non-zero: a negative value keeps its key, and a zero one is left out along with its
// separator.
TEST_P(SetupQuery, ListsTheKeysThatAreSet) {
    EXPECT_EQ(setupQuery(GetParam().setup), GetParam().query);
}

// In the second case the defender's last two levels are 0, so the query goes from B2=4 straight to
// RR2=400. The limits of the 32-bit range must be written in full, sign included.
INSTANTIATE_TEST_SUITE_P(
    SetUps, SetupQuery,
    ::testing::Values(
        QueryCase{"empty", BattleSetup{}, ""},
        QueryCase{"formOrderAttackerFirst",
                  makeSetup(Technology{10, 9, 8, 7, 6, 5}, Technology{1, 2, 3, 4, 0, 0},
                            {{13, 500}, {1, 3}}, {{16, 1000}, {12, 400}}),
                  "attack=10&br=9&shield=8&B=7&A=6&P=5&SH=3&KLS=500&"
                  "attack2=1&br2=2&shield2=3&B2=4&RR2=400&RB2=1000"},
        QueryCase{"negativeAndExtremeValues",
                  makeSetup(Technology{-1, 0, 0, 0, 0, INT32_MAX}, Technology{}, {{5, INT32_MIN}},
                            {{22, -7}}),
                  "attack=-1&P=2147483647&KORV=-2147483648&MK2=-7"},
        QueryCase{"attackerForbiddenTypesHaveNoKey",
                  makeSetup(Technology{}, Technology{},
                            {{11, 1}, {16, 2}, {17, 3}, {22, 4}, {23, 5}}, {{11, 1}, {16, 2}}),
                  "ED2=1&RB2=2"}),
    fixtures::ByName());

// The loops rebuild the query from the formulas of everyType(), so the type filter and the offsets
// 100 and 200 must change in both places together.
TEST(SetupQuery, EveryTypeInTypeOrder) {
    std::string expected = "attack=11&br=12&shield=13&B=14&A=15&P=16";
    for (int t = 1; t <= kTypeCount; ++t)
        if (t != 11 && t <= 15)
            expected += "&" + std::string(unitCode[t]) + "=" + std::to_string(100 + t);
    expected += "&attack2=21&br2=22&shield2=23&B2=24&A2=25&P2=26";
    for (int t = 1; t <= kTypeCount; ++t)
        expected += "&" + std::string(unitCode[t]) + "2=" + std::to_string(200 + t);
    EXPECT_EQ(setupQuery(everyType()), expected);
}

// The offline page fills its fields from its own address with the handler's reader, so reading
// the reopening address back must give the set-up, and it must not ask for a battle.
struct ReopenCase {
    const char* name;
    BattleSetup setup;
};

void PrintTo(const ReopenCase& c, std::ostream* os) {
    *os << c.name;
}

class ReopenAddress : public ::testing::TestWithParam<ReopenCase> {};

TEST_P(ReopenAddress, ReadsBackAsTheSetupWithoutFighting) {
    const std::string prefix =
        "127.0.0.1:5123/simoffline/?qqq=1&version=5&random=4711&checksum=ABCDEF&";
    const std::string address = reopenAddress(prefix, GetParam().setup);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the address begins with the prefix.
    EXPECT_EQ(address.rfind("http://" + prefix, 0), 0u) << address;

    ParamList params;
    // The whole address is split, not just its query: everything up to "?qqq=1" becomes the head
    // entry. The other keys of the prefix, such as version and checksum, must leave the set-up
    // untouched.
    params.replace(splitParams(address, "&"));
    EXPECT_FALSE(isSimulationRequest(params)) << address;
    expectSameSetup(readSetup(params), GetParam().setup);
}

// Zero values are not written, so the empty case also shows that absent keys read back as zero.
// The extremes put both 32-bit limits through writing and reading, where a narrower type or a lost
// sign would show.
INSTANTIATE_TEST_SUITE_P(
    SetUps, ReopenAddress,
    ::testing::Values(ReopenCase{"empty", BattleSetup{}}, ReopenCase{"everyType", everyType()},
                      ReopenCase{"negativeCounts", makeSetup(combatLevels(-3, 0, 0), Technology{},
                                                             {{1, -5}, {13, 1}}, {{23, -1}})},
                      ReopenCase{"extremes",
                                 makeSetup(Technology{INT32_MIN, INT32_MAX, 1, 1, 1, 1},
                                           Technology{}, {{15, INT32_MAX}}, {{9, INT32_MIN}})}),
    fixtures::ByName());

TEST(ReopenAddress, KeysNeverFollowTheQuestionMark) {
    // The first item after "?" is the head entry and is never found by its key.
    const BattleSetup setup = makeSetup(combatLevels(4, 0, 0), Technology{}, {}, {});
    // The prefix ends in "?", so an "&" is put in to make attack=4 the second item. Joined
    // directly, it would land in the head entry and the level would be lost on reading.
    EXPECT_EQ(reopenAddress("h/simoffline/?", setup), "http://h/simoffline/?&attack=4");
    EXPECT_EQ(setupFromAddress(reopenAddress("h/simoffline/?", setup)).tech.attacker.attack, 4);
    // With an item already after the "?", the "&" merely separates the two.
    EXPECT_EQ(reopenAddress("h/simoffline/?qqq=1", setup), "http://h/simoffline/?qqq=1&attack=4");
}

TEST(ShareLink, MakerHostThenFleetSimulatorThenKeys) {
    const BattleSetup setup =
        makeSetup(combatLevels(10, 0, 0), Technology{}, {{13, 500}}, {{16, 1000}});
    // Here the first key follows the "?" directly, unlike in the reopening address.
    EXPECT_EQ(shareLink("sim.example.org", setup),
              "http://sim.example.org/fleetsim/?attack=10&KLS=500&RB2=1000");
    EXPECT_EQ(shareLink("127.0.0.1:5123", BattleSetup{}), "http://127.0.0.1:5123/fleetsim/?");
}

TEST(SetupFromAddress, ReadsWhatARequestWouldRead) {
    // Later occurrences win, letter case is free, the attacker's defences are ignored.
    const BattleSetup setup = setupFromAddress(
        "http://h/simoffline/?qqq=1&sim=1&kls=5&KLS=7&rb=9&Rb2=3&ATTACK2=-2&shield=x");
    // Starts from a fresh set-up, so the comparison also proves that rb=9 set no attacker count
    // and that shield=x, not being a number, left the level at 0.
    BattleSetup expected;
    expected.ships1[13] = 7;
    expected.ships2[16] = 3;
    expected.tech.defender.attack = -2;
    expectSameSetup(setup, expected);
}

// A figure set in which every value differs, so a figure under the wrong label shows.
PageFigures distinctFigures() {
    PageFigures f;
    f.meanRounds = 7.5L;
    f.winPercent = 61;
    f.lossPercent = 30;
    f.drawPercent = 9;
    f.debrisT = 1500000;
    f.debrisK = 1200001;
    f.collectorsNeeded = 136;
    // Too large for 32 bits, so a narrowing on the way to the text would show. The totals below
    // are the sums of their two parts: 5000000000 + 4000000 and 3 + 4.
    f.attackerLossT = 5000000000;
    f.attackerLossK = 4000000;
    f.defenderLossT = 3;
    f.defenderLossK = 4;
    f.attackerLossTotal = 5004000000;
    f.defenderLossTotal = 7;
    f.survivors1[13] = 2.5L;
    // Set after type 13 but expected before it, as survivors are listed by type. Being whole, it
    // must print as 100 with no decimals, next to 2,5.
    f.survivors1[1] = 100;
    f.survivors2[23] = 0.1L;
    return f;
}

TEST(ResultLines, OneLabelledLinePerFigureThenSurvivors) {
    const std::vector<std::string> expected{
        "Раундов: 7,5",
        "Победа атакующего: 61 %",
        "Победа защитника: 30 %",
        "Ничья: 9 %",
        "Обломки: ресурс Т: 1500000",
        "Обломки: ресурс К: 1200001",
        "Коллекторов на обломки: 136",
        "Потери атакующего: Т: 5000000000",
        "Потери атакующего: К: 4000000",
        "Потери атакующего, всего: 5004000000",
        "Потери защитника: Т: 3",
        "Потери защитника: К: 4",
        "Потери защитника, всего: 7",
        "Уцелели у атакующего: 100 SH + 2,5 KLS",
        "Уцелели у защитника: 0,1 BK",
    };
    EXPECT_EQ(resultLines(distinctFigures(), ","), expected);
}

TEST(ResultLines, NoSurvivorsAndTheOtherSeparator) {
    PageFigures f;
    f.meanRounds = 10;
    f.drawPercent = 100;
    f.collectorsNeeded = 0;
    const std::vector<std::string> lines = resultLines(f, ".");
    // Fatal on failure, because the lines are indexed up to 14 below. A side without survivors
    // still gets its line, with a dash, so the count stays at 15.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines.front(), "Раундов: 10");
    EXPECT_EQ(lines[3], "Ничья: 100 %");
    EXPECT_EQ(lines[13], "Уцелели у атакующего: —");
    EXPECT_EQ(lines[14], "Уцелели у защитника: —");
    EXPECT_EQ(resultLines(distinctFigures(), ".")[0], "Раундов: 7.5");
}

// Statistics whose every figure differs, so a line that shows the wrong one stands out.
BattleStatistics distinctStatistics() {
    BattleStatistics st;
    st.battles = 1000;
    // The largest unsigned 64-bit value; treated as signed it would print as -1.
    st.seed = 18446744073709551615ull;
    st.attackerWins = {553, 55.3, 52.16, 58.4};
    st.defenderWins = {400, 40, 36.98, 43.1};
    // 3.55 has no exact binary form and is stored slightly below, so one decimal gives 3,5 and not
    // 3,6.
    st.draws = {47, 4.7, 3.55, 6.2};
    st.roundsMean = 4.216;
    // In order: mean, sd, 5 %, 50 %, 95 %, least, most. The sd of 7 is not shown, and the rest is
    // rounded to whole numbers: 1500.6 gives 1501 and 2999.5 gives 3000.
    st.losses[0].both = {1500.6, 7, 200, 1400.4, 2999.5, 0, 3001};
    // Negative counts make negative losses; a mean just below zero is no "-0".
    st.losses[1].both = {-0.3, 1, -1500.6, -2, 40, -9000, 70};
    // Just the mean and the 95 % value reach the text, as 450 and 900; the small integers fill
    // figures that must not appear.
    st.debrisBoth = {450.25, 1, 2, 3, 899.5, 4, 5};
    st.collectors95 = 12;
    st.named = {17, 998, 501};
    return st;
}

TEST(StatisticsLines, EveryFigureInItsPlace) {
    const std::vector<std::string> expected{
        "Боёв: 1000, начальное число: 18446744073709551615",
        "Победа атакующего: 55,3 % (95 %: 52,2 … 58,4 %)",
        "Победа защитника: 40,0 % (95 %: 37,0 … 43,1 %)",
        "Ничья: 4,7 % (95 %: 3,5 … 6,2 %)",
        "Раундов в среднем: 4,22",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, split for width
        "Потери атакующего, всего: среднее 1501, 5 % 200, 50 % 1400, 95 % 3000, мин. 0, "
        "макс. 3001",
        "Потери защитника, всего: среднее 0, 5 % -1501, 50 % -2, 95 % 40, мин. -9000, макс. 70",
        "Обломки, всего: среднее 450, 95 % 900",
        "Коллекторов хватит в 95 % боёв: 12",
        "Лучший бой для атакующего: №17",
        "Худший бой для атакующего: №998",
        "Бой у медианы потерь атакующего: №501",
    };
    EXPECT_EQ(statisticsLines(distinctStatistics(), ","), expected);
    // Two decimals for the rounds, 4.216 to 4.22, where the percentages have one.
    EXPECT_EQ(statisticsLines(distinctStatistics(), ".")[4], "Раундов в среднем: 4.22");
}

// The results command's text: the page's lines, then the statistics', one per line.
TEST(StatisticsLines, FollowThePageFiguresOnTheClipboard) {
    std::vector<std::string> lines = resultLines(distinctFigures(), ",");
    const std::vector<std::string> more = statisticsLines(distinctStatistics(), ",");
    lines.insert(lines.end(), more.begin(), more.end());
    const std::string text = plainText(lines);
    EXPECT_TRUE(text.starts_with("Раундов: 7,5\nПобеда атакующего: 61 %\n")) << text;
    // Checks the seam: the last page line and the first statistics line are parted by exactly one
    // newline.
    EXPECT_NE(text.find("Уцелели у защитника: 0,1 BK\nБоёв: 1000, начальное"), std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("Бой у медианы потерь атакующего: №501\n")) << text;
}

TEST(PlainText, EveryLineEndsInANewline) {
    // No lines give empty text, not a lone newline, whereas an empty line among others keeps its
    // own.
    EXPECT_EQ(plainText({}), "");
    EXPECT_EQ(plainText({"a", "", "б"}), "a\n\nб\n");
}

}  // namespace
}  // namespace tavrel
